// Writes the seed inputs of fuzz_decode_reply: a few replies in the transport
// encoding, and their plain JSON.  Usage: make_seeds <folder>
#include "net/codec/RequestCodec.h"

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    const std::vector<std::string> replies = {
        R"({"retCode":0,"serverTime":1370000000,"reqAct":"user\/login","retData":{"status":0,"notice":)"
        R"({"userFriendInviterCount":1,"userGiftCount":2,"userNoteCount":3},"userData":{"UID":"7",)"
        R"("userInfo_Nick":"\u4E2D\u01F600","userInfo_Lv":12,"userBag_gotCards":["1_1","2_1"]}}})",
        R"({"retCode":-3,"serverTime":1370000001,"reqAct":"task\/all","retData":null})",
        R"([1,-2.5e3,true,false,null,"a%20b\t\\\"",{"":[]},"\u0900ab"])",
    };
    int n = 0;
    for (const auto& reply : replies) {
        std::ofstream(folder + "/encoded_" + std::to_string(n)) << encodeRequestBody(reply, "Fz3kQ8pw");
        std::ofstream(folder + "/plain_" + std::to_string(n)) << reply;
        ++n;
    }
    return 0;
}
