/*
 * Limits each kind of figure to a fixed number of digits, for the number and its text alike, and
 * shrinks labels that are still too wide.
 */
#include "common/ShownFigures.h"

#include "engine/labels/CCLabelTTF.h"
#include "net/json/ReplyFigures.h"
#include "net/resources/LocalizedFormat.h"

int figureDigits(FigureKind kind) {
    switch (kind) {
    case FigureKind::Coins:
    case FigureKind::Gems:
        return 8;
    case FigureKind::FriendPoints:
        return 7;
    case FigureKind::CardStat:
    case FigureKind::TeamStat:
        return 6;
    case FigureKind::Cards:
        return 4;
    case FigureKind::PlayerLevel:
    case FigureKind::Stamina:
    case FigureKind::Friends:
    case FigureKind::CardLevel:
    case FigureKind::TeamCost:
        return 3;
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new kind is left out above.
    return 1;
}

long long shownFigureValue(long long value, FigureKind kind) {
    return figureInPlace(value, figureDigits(kind));
}

std::string shownFigure(long long value, FigureKind kind) {
    return figureText(value, figureDigits(kind));
}

std::string localizedFigure(const char* key, long long value, FigureKind kind) {
    return formatString(localizedFormat(key).c_str(), static_cast<int>(shownFigureValue(value, kind)));
}

void fitFigureLabel(CCLabelTTF* label, float width) {
    if (!label)
        return;
    // Resetting first lets a reused label return to full size when its new text fits. A text 200
    // pixels wide in a room of 150 gets scale 0.75.
    label->setScale(1);
    const float wide = label->getContentSizeInPixels().width;
    if (wide > width && wide > 0)
        label->setScale(width / wide);
}
