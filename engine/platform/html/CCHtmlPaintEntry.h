#pragma once
// What the page-drawing program does with one request: the request's body
// read, the page drawn (or refused) with its pictures taken only from the
// request's folders, and the answer's body. Bad bytes get a refusal, never
// a crash. Also the fuzz target's entry.
#include <string>

std::string ccPaintHtmlRequest(const std::string& requestBody);
