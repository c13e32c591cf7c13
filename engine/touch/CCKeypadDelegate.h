#pragma once
// What wants the device's back and menu keys. This platform has no such keys,
// so nothing ever calls these; layers and input boxes still register while
// they run.
class CCKeypadDelegate {
public:
    virtual ~CCKeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};
