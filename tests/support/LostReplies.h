#pragma once
// The shapes a paid act's reply is lost in after the local game server acted
// on its request (tools/fixture-server/Misbehaviours.h: the world charges,
// then the reply is spoiled on its way back), as a tester with a proxy in
// front of the server makes them. A test of a paid act plays each shape its
// act can meet: the player ends with what was paid for, the header's figures
// equal the world's, nothing is charged twice.
#include <string>
#include <vector>

#include "tools/fixture-server/Misbehaviours.h"

namespace lostreplies {

struct Shape {
    const char* name;
    FixtureMisbehaviour how;
    long long amount = 0;
};

// A reply that came, but cut or holding nothing the game can use (a status
// is the server's answer, never a lost reply: refusalStatuses()).
inline const std::vector<Shape>& spoiledShapes() {
    static const std::vector<Shape> shapes = {
        {"cut in half", FixtureMisbehaviour::CutBody},
        {"{}", FixtureMisbehaviour::EmptyObject},
        {"null", FixtureMisbehaviour::NullReply},
        {"retData empty", FixtureMisbehaviour::EmptyRetData},
    };
    return shapes;
}

// A reply without the player record: lost for an act that shows what it
// reads from there (a revive's gems, a purchase's storage).
inline const Shape& withoutUserData() {
    static const Shape shape{"no userData", FixtureMisbehaviour::NoUserData};
    return shape;
}

// A reply the way back lost: a bad gateway, a connection closed.
inline const std::vector<Shape>& transportShapes() {
    static const std::vector<Shape> shapes = {
        {"502", FixtureMisbehaviour::BadStatus, 502},
        {"connection closed", FixtureMisbehaviour::DropConnection},
    };
    return shapes;
}

// Statuses a server refuses an act with: the local server's own codes and a
// server's of its own. A reply with any of them is the server's answer, the
// act not done: each screen says it its act's way, whatever the code.
inline const std::vector<long long>& refusalStatuses() {
    static const std::vector<long long> statuses = {1, -1, 77};
    return statuses;
}

// Every shape of both.
inline std::vector<Shape> everyShape() {
    std::vector<Shape> all = spoiledShapes();
    for (const Shape& shape : transportShapes())
        all.push_back(shape);
    return all;
}

} // namespace lostreplies
