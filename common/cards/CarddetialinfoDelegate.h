#pragma once
// What hears a card's detail view close (cards/Carddetialinfo.h): the card
// screens and, through the screen seams, the task result screen.
class CarddetialinfoDelegate {
public:
    virtual ~CarddetialinfoDelegate() = default;
    virtual void onCardDetailClosed() = 0;
};
