#include "common/ShownFigures.h"

#include "engine/labels/CCLabelTTF.h"
#include "net/json/ReplyFigures.h"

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
    return 1;
}

long long shownFigureValue(long long value, FigureKind kind) {
    return figureInPlace(value, figureDigits(kind));
}

std::string shownFigure(long long value, FigureKind kind) {
    return figureText(value, figureDigits(kind));
}

std::string fillFigures(std::string text, std::initializer_list<std::string> figures) {
    size_t from = 0;
    for (const std::string& figure : figures) {
        const size_t at = text.find("%d", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, figure);
        from = at + figure.size();
    }
    return text;
}

void fitFigureLabel(CCLabelTTF* label, float width) {
    if (!label)
        return;
    label->setScale(1);
    const float wide = label->getContentSizeInPixels().width;
    if (wide > width && wide > 0)
        label->setScale(width / wide);
}
