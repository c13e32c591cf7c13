/*
 * Runs an endless ticker inside a clipping background sprite. setTexts trims and joins the texts,
 * and showLine spreads the line over the label and child labels and measures it into m_lineWidth.
 * startPass then builds the label's move sequence from that width, and the sequence's last step,
 * passEnded, starts the next pass. The line must therefore be laid out before a pass starts.
 * Stopping the label's actions also ends the loop, because the call that renews it is part of
 * them.
 */
#include "common/widgets/ZTMarquee.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/widgets/TrimSprite.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCConfiguration.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCTextRoom.h"

ZTMarquee::~ZTMarquee() {
    CC_SAFE_RELEASE(m_label);
}

ZTMarquee* ZTMarquee::create(const char* backgroundFile) {
    ZTMarquee* marquee = new ZTMarquee();
    if (!marquee->initWithBackground(backgroundFile)) {
        delete marquee;
        return nullptr;
    }
    marquee->autorelease();
    return marquee;
}

bool ZTMarquee::initWithBackground(const char* backgroundFile) {
    CCLabelTTF* label = CCLabelTTF::labelWithString("", "Helvetica-Bold", 24 / CC_CONTENT_SCALE_FACTOR(), 0);
    TrimSprite* background = TrimSprite::spriteWithFile(backgroundFile);
    if (!label || !background) {
        CCLOGWARN("marquee: no background %s", backgroundFile ? backgroundFile : "(null)");
        return false;
    }
    label->setColor(ccColor3B{255, 228, 113});
    setLabel(label);
    background->addChild(label);
    addChild(background);
    // The marquee takes the background's size, which startPass later uses both as the starting
    // edge and to set the speed.
    setContentSize(background->getContentSize());
    background->setAnchorPoint(CCPoint(0, 0));
    background->setPosition(CCPoint(0, 0));
    background->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    label->setAnchorPoint(CCPoint(0, 0.5f));
    label->setPosition(CCPoint(0, background->getContentSize().height / 2));
    return true;
}

void ZTMarquee::setLabel(CCLabelTTF* label) {
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(m_label);
    m_label = label;
    // Measures the label alone; showLine replaces this with the width of the whole row. The label
    // is not added to the node tree here, which initWithBackground does itself.
    m_lineWidth = label ? label->getContentSize().width : 0;
}

namespace {

// The text's head of at most `most` characters, counted by their first
// bytes, the last of them "…" where it is longer.
std::string marqueeText(const std::string& text, size_t most) {
    if (most == 0)
        return "";
    CCTextRoom room;
    room.lines = room.charactersPerLine = room.characters = most;
    return ccCutTextToRoom(std::string_view(text), room).text;
}

// The characters of the text, counted no further than `most` + 1.
size_t charactersUpTo(const std::string& text, size_t most) {
    size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. Stopping at most
    // + 1 is enough to tell that a text is too long without reading all of it.
    for (size_t i = 0; i < text.size() && characters <= most; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++characters;
    return characters;
}

// Each text's share of `most` characters: the shorter texts keep what they
// have, and the longer ones an even share of what is left.
std::vector<size_t> marqueeShares(const std::vector<std::string>& texts, size_t count, size_t most) {
    std::vector<size_t> lengths, order;
    for (size_t i = 0; i < count; ++i) {
        lengths.push_back(charactersUpTo(texts[i], most));
        order.push_back(i);
    }
    // Shortest first, so that what the short texts leave unused is known before the long ones are
    // capped. With 1440 to share among lengths 100, 1000 and 1441, the even share is 480 and the
    // first keeps its 100; the remaining 1340 give an even share of 670, which both others exceed,
    // so each gets 670.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lengths[a] < lengths[b]; });
    std::vector<size_t> shares(count);
    size_t left = most;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t even = left / (order.size() - k);
        if (lengths[order[k]] > even) {
            // The order is ascending, so the texts from here on are all longer than the share and
            // take the same cap.
            for (; k < order.size(); ++k)
                shares[order[k]] = even;
            break;
        }
        shares[order[k]] = lengths[order[k]];
        left -= lengths[order[k]];
    }
    return shares;
}

// Characters a label of the line holds: what a label without a box keeps of
// a line, and no wider than the largest texture (a glyph is narrower than
// twice the font's pixels).
size_t charactersALabel(int fontPixels) {
    size_t most = ccTextRoom(0, 0, fontPixels).charactersPerLine;
    const int glMax = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    // Allows two font sizes of width per character: a 2048-pixel limit and a 24-pixel font give
    // 2048 / 48 = 42 characters.
    if (glMax > 0)
        most = std::min(most, static_cast<size_t>(glMax / (2 * std::max(fontPixels, 1))));
    // At least 1, because with 0 marqueePieces would cut off one empty piece and then never cut
    // again.
    return std::max<size_t>(most, 1);
}

// The line in pieces of at most `most` characters, cut between characters.
std::vector<std::string> marqueePieces(const std::string& line, size_t most) {
    std::vector<std::string> pieces;
    size_t start = 0, characters = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80)
            continue;
        // The cut waits for the first byte of the next character, so the previous one keeps its
        // continuation bytes and a line of exactly `most` characters stays whole.
        if (characters == most) {
            pieces.push_back(line.substr(start, i - start));
            start = i;
            characters = 0;
        }
        ++characters;
    }
    // Added even for an empty line, so there is at least one piece and showLine can read
    // pieces[0].
    pieces.push_back(line.substr(start));
    return pieces;
}

} // namespace

void ZTMarquee::setTexts(const std::vector<std::string>& texts, bool start) {
    m_texts = texts;
    if (!m_label)
        return;
    // A running pass aims at the old line's width, so it is stopped before the line changes. With
    // an empty list, or with start false, nothing sets the label moving again.
    m_label->stopAllActions();
    if (texts.empty()) {
        showLine("");
        return;
    }
    if (texts.size() > kMostTexts)
        CCLOGWARN("marquee: %zu texts, the first %zu shown", texts.size(), kMostTexts);
    const size_t shown = std::min(texts.size(), kMostTexts);
    const std::vector<size_t> shares = marqueeShares(texts, shown, kMostCharacters);
    std::string joined;
    for (size_t i = 0; i < shown; ++i)
        joined += (i ? "        " : "") + marqueeText(texts[i], shares[i]);
    joined += " ";
    showLine(joined);
    m_label->setAnchorPoint(CCPoint(0, 0.4f));
    // Without a pass the line rests here at the left edge; startPass moves it to the right edge
    // first.
    m_label->setPosition(CCPoint(0, getContentSize().height * 0.4f));
    if (start)
        startPass();
}

void ZTMarquee::showLine(const std::string& line) {
    // Child labels left from a longer line would otherwise stay beside the new text.
    m_label->removeAllChildrenWithCleanup(true);
    const std::vector<std::string> pieces =
        marqueePieces(line, charactersALabel(static_cast<int>(m_label->getFontSize())));
    m_label->setString(pieces[0].c_str());
    const CCSize first = m_label->getContentSize();
    m_lineWidth = first.width;
    // getFontSize gives pixels, while labelWithString takes points, hence the division.
    const float fontPoints = m_label->getFontSize() / CC_CONTENT_SCALE_FACTOR();
    for (size_t i = 1; i < pieces.size(); ++i) {
        CCLabelTTF* piece =
            CCLabelTTF::labelWithString(pieces[i].c_str(), m_label->getFontName().c_str(), fontPoints, 0);
        // A piece that cannot be made adds no width, so the next one closes up to the text before
        // it.
        if (!piece)
            continue;
        piece->setColor(m_label->getColor());
        piece->setOpacity(m_label->getOpacity());
        // In a row after the label, at the height its own line would stand.
        piece->setAnchorPoint(CCPoint(0, 0.4f));
        piece->setPosition(CCPoint(m_lineWidth, first.height * 0.4f));
        m_label->addChild(piece);
        m_lineWidth += piece->getContentSize().width;
    }
}

void ZTMarquee::startPass() {
    if (!m_label)
        return;
    // Stops the marquee's own actions as well as the label's, and does so again at each pass, so
    // an action run on the marquee from outside lasts no longer than the current pass.
    stopAllActions();
    m_label->stopAllActions();
    const float width = getContentSize().width;
    const float lineWidth = m_lineWidth;
    const float y = std::ceil(getContentSize().height * 0.4f);
    m_label->setPosition(CCPoint(width, y));
    // Time in proportion to length keeps the speed constant: a marquee 500 wide with a line of
    // 1000 takes 50 seconds, 20 points a second. The test avoids dividing by a zero width.
    const float scrollOut = width > 0 ? 25 / width * lineWidth : 0.f;
    m_label->runAction(CCSequence::actions(
        CCMoveTo::actionWithDuration(0.3f, CCPoint(0, y)), CCDelayTime::actionWithDuration(1.f),
        CCMoveTo::actionWithDuration(scrollOut, CCPoint(-lineWidth, y)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(ZTMarquee::passEnded)), nullptr));
}

void ZTMarquee::passEnded() {
    m_label->stopAllActions();
    startPass();
}
