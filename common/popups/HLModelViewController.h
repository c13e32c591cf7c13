#pragma once
// A controller that owns one modal view (HLModelView) and shows it through
// the display queue (HLModelViewDisplayManager), one box at a time.
// Subclasses lay the view out in layoutView, which createView calls once the
// view exists.
//
// Ownership: the controller retains its view and releases it when destroyed;
// the queue retains the view while it waits or is shown, not the controller.
// Main thread only.
#include "engine/support/CCObject.h"

class CCMenuItem;
class HLModelView;

class HLModelViewController : public CCObject {
public:
    HLModelViewController();
    ~HLModelViewController() override;

    // Builds the view: nothing by default.
    virtual void layoutView() {}
    // A new HLModelView, retained as the view, then layoutView.
    virtual void createView();

    // Queues the view; it comes up when every box queued before it has closed.
    void show();
    // Closes the box on screen and brings up the next one.
    static void dismissCurrent();
    // Adds a button to the view; a null item (or a controller without a view)
    // changes nothing.
    void addMenuItem(CCMenuItem* item);

    HLModelView* getView() const { return m_pView; }

protected:
    HLModelView* m_pView = nullptr;
};
