#pragma once
// An input-method delegate for tests of the keyboard's road: it always takes
// and gives back the keyboard, and writes down what reaches it (typed text as
// it came, a deletion as "<del>").
#include <string>
#include <vector>

#include "engine/textinput/CCIMEDelegate.h"

class TypedTextRecorder : public CCIMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, int length) override { log.push_back(std::string(text, length)); }
    void deleteBackward() override { log.push_back("<del>"); }
    std::vector<std::string> log;
};
