#pragma once
// What a screen implements to learn the outcome of a share (microblog post,
// mail or SMS) it asked for.
class SharedDelegate {
public:
    virtual ~SharedDelegate() = default;
    // tag: the one the screen passed with the share; success: whether it was sent.
    virtual void onShareResult(int tag, bool success) = 0;
};
