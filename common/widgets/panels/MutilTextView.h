#pragma once
// A pop-up panel with a title and a text of many lines in a vertical scroll
// layer, a side scroll indicator and an "OK" button. OK calls the panel's
// target and callback (ZXInnerPanel) with the view; the owner closes it there.
#include <cstddef>

#include "common/widgets/panels/VScrollLayer.h"
#include "common/widgets/panels/ZXInnerPanel.h"
#include "engine/labels/CCLabelColumn.h"

class CCLabelTTF;
class Indicator;

class MutilTextView : public ZXInnerPanel, public Ui::VScrollLayerDelegate {
public:
    ~MutilTextView() override;
    // Autoreleased; null when the panel cannot be built.
    static MutilTextView* create();
    bool init() override;

    virtual CCLabelTTF* getTitleLabel() { return m_titleLabel; }
    virtual void setTitleLabel(CCLabelTTF* label);
    virtual CCNode* getSpareNode() { return m_spareNode; }
    virtual void setSpareNode(CCNode* node);
    virtual Ui::VScrollLayer* getScrollLayer() { return m_scrollLayer; }
    virtual void setScrollLayer(Ui::VScrollLayer* layer);
    virtual Indicator* getIndicator() { return m_indicator; }
    virtual void setIndicator(Indicator* indicator);
    void innerPanelDidScroll(double ratio) override;

    void setTitle(const char* text);
    // Replaces the scrolled content by text, wrapped to the view's width,
    // every line of it up to kMostLines (a longer text ends in a line of
    // "…"); the knob shows the view's share of it. A long text is held in
    // several labels, one below the other in places of their size (tagged
    // 0, 1, ... from the top), each made as it comes within a view's height
    // of sight.
    void setText(const char* text);
    // Lines shown at most, as many as the notices' plain text shows: a help
    // entry comes from the server and may be far longer than the game's own,
    // which take a few dozen.
    static constexpr size_t kMostLines = 600;

    void onOk(CCObject* sender);

private:
    void showLabelsInSight();

    CCLabelColumn m_column;
    float m_footUnderOk = 0; // pixels of the scrolled text's foot the OK covers
    CCLabelTTF* m_titleLabel = nullptr;
    CCNode* m_spareNode = nullptr;
    Ui::VScrollLayer* m_scrollLayer = nullptr;
    Indicator* m_indicator = nullptr;
};
