#pragma once
// The user-visible texts of reply codes: the envelope's "retCode" and the
// "status" of the nickname, element, team, friend and task acts. Screens pass
// them through the localized-text lookup. A code outside its table gets the
// unknown text "未知错误"; nothing is ever read outside a table.
const char* getRetCodeText(int code);
const char* getNickRetCodeText(int status);
const char* getClassRetCodeText(int status);
const char* getTeamRetCodeText(int status);
const char* getFriendRetCodeText(int status);
const char* getTaskRetCodeText(int status);
