#pragma once
// What hears the home page's buttons: the home item and the helper record
// report the tag of the button pressed (HomeItem's kTag... values).
class HomeItemDelegate {
public:
    virtual ~HomeItemDelegate() = default;
    virtual void onHomeItemClicked(int tag) = 0;
};
