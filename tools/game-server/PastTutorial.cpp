// A world whose new players start past the tutorial, as if they had played it
// the day before: for journeys and manual play of everything after it.
#include "tools/game-server/GameWorld.h"

namespace {
// Materials (evolution stones and the like) are this card type.
constexpr int kMaterialCardType = 16;
// The tutorial's summon always brings a card of this many stars.
constexpr int kTutorialSummonRarity = 4;
} // namespace

void GameWorld::startNewPlayersPastTutorial(int element) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pastTutorialElement =
        element >= 1 && element <= 3 && m_content.login.starterCards.count(element) ? element : 0;
}

void GameWorld::passTutorial(Player& p) {
    const int element = m_pastTutorialElement;
    p.nick = "旅人" + p.uid;
    p.cls = element;
    p.missionIdx = 99; // the last lesson's report
    // Played yesterday: today's login brings the round's second day and the
    // helps others took since.
    p.loginDays = 1;
    p.loginDay = today() - 1;
    p.lastLogin = now() - 86400;
    int slot = 0;
    for (int cardId : m_content.login.starterCards.at(element))
        addCard(p, cardId, 1, slot++);
    // What the tutorial's summon gave: the element's first card of its stars
    // that is no material.
    for (const auto& [id, kind] : m_content.cards)
        if (kind.attrNo == element && kind.rarityNo == kTutorialSummonRarity &&
            kind.cardType != kMaterialCardType) {
            addCard(p, id, 1);
            break;
        }
    for (const SeriesSpec& series : m_content.series) {
        if (!series.tutorial)
            continue;
        for (const TaskSpec& task : series.tasks) {
            GameStatement won(m_db, "INSERT INTO task_progress (player_id, codenum, done, clears) "
                                    "VALUES (?, ?, 2, 1)");
            won.bind(1, p.id).bind(2, task.codenum).run();
        }
        GameStatement mark(m_db, "INSERT INTO series_progress (player_id, codenum, done) VALUES (?, ?, 2)");
        mark.bind(1, p.id).bind(2, series.codenum).run();
    }
    m_doneOf = -1;
}
