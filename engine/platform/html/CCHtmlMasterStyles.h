#pragma once
// The styles every page starts from (a browser's defaults: blocks, headings,
// lists, links, tables), below the caller's defaults and the page's own.
extern const char* const kCCHtmlMasterStyles;
