#pragma once
// The largest login the game takes in, for the test that reads it whole and
// the benchmark that weighs it: a catalogue of as many card kinds as the game
// keeps and a full bag, every kind got.
#include "tools/game-server/GameContent.h"
#include "tools/game-server/GameDatabase.h"

namespace largestlogin {

// Cardmanager::kMostCatalogueCards and Cardmanager::kMostCards.
constexpr int kKinds = 5000;
constexpr int kBag = 2000;

// The content's catalogue filled up to kKinds with copies of its first kind.
inline void fillCatalogue(GameContent& content) {
    const CardKind plain = content.cards.begin()->second;
    for (int id = 1; static_cast<int>(content.cards.size()) < kKinds; ++id) {
        if (content.cards.count(id))
            continue;
        CardKind kind = plain;
        kind.cardId = id;
        content.cards[id] = kind;
    }
}

// Player 1 (made by a first login) given kBag cards of the first kind and every kind
// of the content as got.
inline void fillBag(GameDatabase& db, const GameContent& content) {
    const int card = content.cards.begin()->first;
    db.exec("BEGIN");
    for (int i = 0; i < kBag; ++i)
        GameStatement(
            db, "INSERT INTO cards (player_id, card_index, card_id, level, got_time) VALUES (1, ?, ?, 1, 0)")
            .bind(1, 1000 + i)
            .bind(2, card)
            .run();
    for (const auto& [id, kind] : content.cards)
        GameStatement(db, "INSERT OR IGNORE INTO got_cards (player_id, card_id, state) VALUES (1, ?, 2)")
            .bind(1, id)
            .run();
    db.exec("COMMIT");
}

} // namespace largestlogin
