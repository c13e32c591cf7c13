// Cost of a typical 4 KB game-server reply: encoding, decoding and parsing it,
// beside the floor of the transport (raw inflate + DES of the same bytes, with
// no copies besides the ciphertexts), DES on its own beside the nettle library's,
// and a reference JSON reader (nlohmann-json) on the same text.
#include <benchmark/benchmark.h>
#include <nettle/des.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/ParsedValues.h"
#include "net/codec/RequestCodec.h"
#include "net/json/JSONNode.h"
#include "tests/support/ZeroList.h"

namespace {

const std::string kKey = "Bn4kTz7q";

// A login-like reply: the envelope, notice counters, a player record and the
// card bag, grown to `size` bytes.
std::string makeReplyJSON(size_t size) {
    JSONNode user = JSONNode::object();
    user.push_back("UID", "1000234");
    user.push_back("userInfo_Nick", "\xE5\xB0\x8F\xE7\x8C\xAB\xF0\x9F\x98\x80");
    user.push_back("userInfo_Lv", 37);
    user.push_back("userInfo_Exp", 123456);
    user.push_back("userInfo_Gems", 88);
    user.push_back("userInfo_Coins", 1234567);
    user.push_back("userInfo_powerTimer", "1370000000");
    JSONNode cards = JSONNode::array();
    JSONNode data = JSONNode::object();
    data.push_back("retCode", 0);
    data.push_back("serverTime", 1370000000LL);
    data.push_back("reqAct", "user/login");
    JSONNode retData = JSONNode::object();
    JSONNode notice = JSONNode::object();
    notice.push_back("userFriendInviterCount", 1);
    notice.push_back("userGiftCount", 2);
    notice.push_back("userNoteCount", 0);
    retData.push_back("status", 0);
    retData.push_back("notice", notice);
    retData.push_back("userData", user);
    retData.push_back("userBag", cards);
    data.push_back("retData", retData);
    for (int i = 0; data.write().size() < size; ++i) {
        JSONNode card = JSONNode::object();
        card.push_back("card_index", i);
        card.push_back("card_id", 1000 + i * 7);
        JSONNode values = JSONNode::object();
        values.push_back("cardName", "\xE7\x81\xAB\xE9\xBE\x99");
        values.push_back("attackForce", 350 + i);
        values.push_back("restore", 120.5);
        values.push_back("HP", 2100 + i * 3);
        values.push_back("isEvolution", i % 2 == 0);
        card.push_back("cardData", values);
        cards.push_back(card);
    }
    return data.write();
}

const std::string& replyJSON() {
    static const std::string text = makeReplyJSON(4096);
    return text;
}

const std::string& replyBody() {
    static const std::string body = encodeRequestBody(replyJSON(), kKey);
    return body;
}

void BM_EncodeRequestBody(benchmark::State& state) {
    const std::string& json = replyJSON();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeRequestBody(json, kKey));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_EncodeRequestBody);

void BM_DecodeResponseBody(benchmark::State& state) {
    const std::string& body = replyBody();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeResponseBody(body, kKey));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(replyJSON().size()));
}
BENCHMARK(BM_DecodeResponseBody);

// Large replies (a card collection, a long task list): the kept zlib streams
// mean their buffers are not made and faulted in again at every call.
void BM_DecodeLargeReply(benchmark::State& state) {
    const std::string json = makeReplyJSON(static_cast<size_t>(state.range(0)));
    const std::string body = encodeRequestBody(json, kKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeResponseBody(body, kKey));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_DecodeLargeReply)->Arg(10000)->Arg(100000);

void BM_EncodeLargeRequest(benchmark::State& state) {
    const std::string json = makeReplyJSON(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeRequestBody(json, kKey));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_EncodeLargeRequest)->Arg(10000)->Arg(100000);

void BM_ParseJSONNode(benchmark::State& state) {
    const std::string text = urlUnescape(decodeResponseBody(replyBody(), kKey));
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONNode::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJSONNode);

// Finding every member of one large object by name, as a catalogue keyed by
// id is read: each lookup should cost the same however large the object is.
void BM_FindEveryMember(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    JSONNode object = JSONNode::object();
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        names.push_back("card_" + std::to_string(i * 7919 % count));
        object.push_back(names.back(), JSONNode(static_cast<long long>(i)));
    }
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(object.find(name));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_FindEveryMember)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A large object that is searched and changed in turns, as a catalogue keyed
// by id is kept up to date: find a member, erase it, append it again at the
// end. The name index follows each change instead of being built again.
void BM_FindEraseAppend(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    JSONNode object = JSONNode::object();
    for (size_t i = 0; i < count; ++i)
        object.push_back("card_" + std::to_string(i), JSONNode(static_cast<long long>(i)));
    size_t turn = 0;
    for (auto _ : state) {
        const std::string name = "card_" + std::to_string(turn++ * 7919 % count);
        JSONNode found = object.find(name);
        object.erase(name);
        object.push_back(name, found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindEraseAppend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Appending to a large object that has been searched (its index kept in step).
void BM_AppendToSearchedObject(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        JSONNode object = JSONNode::object();
        for (size_t i = 0; i < count; ++i)
            object.push_back("card_" + std::to_string(i), JSONNode(static_cast<long long>(i)));
        benchmark::DoNotOptimize(object.find("card_0"));
        state.ResumeTiming();
        for (size_t i = 0; i < count; ++i)
            object.push_back("more_" + std::to_string(i), JSONNode(static_cast<long long>(i)));
        state.PauseTiming();
        object = JSONNode();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_AppendToSearchedObject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a parsed document holds in memory for each of its values, measured by
// the allocator: a login-like reply of card records, and the hostile shape of
// many small values (an array of zeros, two bytes of text each).
void BM_ParsedBytesPerValue(benchmark::State& state) {
    const std::string text = state.range(0) == 0 ? makeReplyJSON(256u << 10) : zeroList(1000000);
    // The representation alone, whatever the budget.
    const JSONBudget unbounded{SIZE_MAX, 64, SIZE_MAX};
    size_t bytes = 0, values = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::optional<JSONNode> root = JSONNode::parse(text, nullptr, unbounded);
        bytes = heapInUse() - before;
        state.PauseTiming();
        values = root ? valuesIn(*root) : 0;
        root.reset();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "256 KB login-like reply" : "a million zeros");
    state.counters["values"] = static_cast<double>(values);
    state.counters["text_bytes_per_value"] = values ? static_cast<double>(text.size()) / values : 0;
    state.counters["bytes_per_value"] = values ? static_cast<double>(bytes) / values : 0;
}
BENCHMARK(BM_ParsedBytesPerValue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a request's worker pays for its reply.
void BM_DecodeAndParse(benchmark::State& state) {
    const std::string& body = replyBody();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONNode::parse(urlUnescape(decodeResponseBody(body, kKey))));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(replyJSON().size()));
}
BENCHMARK(BM_DecodeAndParse);

void BM_WriteJSONNode(benchmark::State& state) {
    const JSONNode root = *JSONNode::parse(replyJSON());
    for (auto _ : state)
        benchmark::DoNotOptimize(root.write());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(replyJSON().size()));
}
BENCHMARK(BM_WriteJSONNode);

// The floor: DES of the outer bytes, raw inflate, DES of the inner bytes, into
// buffers made once, without the Base64 passes (the ciphertexts are copied in,
// as DES runs in place).
void BM_Limit_InflateAndDes(benchmark::State& state) {
    const std::string outer = base64Decode(replyBody());
    const std::string inner = base64Decode(rawInflate(desDecrypt(outer, kKey)));
    std::string outerPlain = outer, innerPlain = inner;
    std::vector<uint8_t> inflated(inner.size() * 2 + 1024);
    z_stream stream{};
    inflateInit2(&stream, -15);
    for (auto _ : state) {
        outerPlain.assign(outer);
        desInPlace(outerPlain, kKey, true);
        inflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(outerPlain.data());
        stream.avail_in = static_cast<uInt>(outerPlain.size());
        stream.next_out = inflated.data();
        stream.avail_out = static_cast<uInt>(inflated.size());
        inflate(&stream, Z_FINISH);
        innerPlain.assign(inner);
        desInPlace(innerPlain, kKey, true);
        benchmark::DoNotOptimize(innerPlain.data());
        benchmark::DoNotOptimize(inflated.data());
    }
    inflateEnd(&stream);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(replyJSON().size()));
}
BENCHMARK(BM_Limit_InflateAndDes);

// DES of 64 KB, ours and the nettle library's (the same bytes).
void BM_Des(benchmark::State& state) {
    std::string data(64 * 1024, 'q');
    for (auto _ : state) {
        desInPlace(data, kKey, false);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Des);

void BM_Peer_NettleDes(benchmark::State& state) {
    std::string data(64 * 1024, 'q');
    des_ctx context;
    des_set_key(&context, reinterpret_cast<const uint8_t*>(kKey.data()));
    for (auto _ : state) {
        auto* bytes = reinterpret_cast<uint8_t*>(data.data());
        des_encrypt(&context, data.size(), bytes, bytes);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Peer_NettleDes);

void BM_Peer_NlohmannParse(benchmark::State& state) {
    const std::string& text = replyJSON();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Peer_NlohmannParse);

} // namespace
