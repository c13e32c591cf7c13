#pragma once
// What one JSON document may cost to read. The parse counts what it builds
// and refuses a document past its budget at the first value, container or
// byte too many, having built no more: a document's memory stays in step with
// its size whatever lists it holds, and the bound of a list read from it
// (net/json/ReplyList.h) cuts a list that has cost no more than that. Its
// time stays in step too, whatever names its objects hold (their index is
// placed by a keyed hash, net/json/JSONNameHash.h).
//
// What a value costs (net/json/JSONNode.h; bench_json_names measures the
// costliest shapes, allocator headers included): at the parse's peak at most
// about 80 bytes (32 for its handle, waiting on the reader's stack and copied
// into its container, 48 for an array or object of its own; an array of empty
// arrays 80, of zeros 32), a member's name 32 more, and every text past 15
// bytes a block of its length and up to 40 bytes (a long member name that
// repeats is kept once); an object of unique 16-byte names costs 112 a
// member. Once read, 16 bytes less for each value and name. An object's name
// index, built when it is first searched, adds 16 to 32 bytes a member. So a
// reply's 400,000 values cost at most about 45 MB besides their texts.
//
// The two budgets stand side by side because the game and the local servers
// read the same documents from both ends.
#include <cstddef>

struct JSONBudget {
    size_t values; // every value: each container, each entry of one, and the document itself
    size_t depth;  // containers inside one another
    size_t bytes;  // the document's text
};

// What the game reads: replies, the saved records and its own data files. The
// largest reply it really gets is the login of a full bag with the whole
// catalogue, every kind got (Cardmanager::kMostCards 2,000 cards,
// kMostCatalogueCards 5,000 card kinds): 189,000 values and 2.8 MB of text
// from the local game server (bench_document_budget). Twice as many values
// pass, and 16 MiB of text, more than any reply the transport takes (6 MiB);
// any record of the game is a few levels deep.
inline constexpr JSONBudget kReplyJSONBudget{400000, 64, 16u << 20};

// What the local servers read: a request's envelope. The longest the game
// sends, the sale of a whole bag, holds about 2,000 values; a request's text
// may inflate to 8 MiB (kMaxRequestInflatedBytes, net/codec/RequestCodec.h),
// which stays its bound.
inline constexpr JSONBudget kRequestJSONBudget{50000, 32, 8u << 20};
