/*
 * Holds the default look of HTML tags as one CSS string: which tags are blocks, table parts or not
 * shown, and their margins, fonts and list markers.
 */
#include "engine/platform/html/CCHtmlMasterStyles.h"

// Order and specificity both matter here. The side margins of blockquote and figure must follow
// the shorthand "margin: 1em 0", which would otherwise reset them to 0. Nested lists rely on
// longer selectors winning: "ul ul ul" beats "ul ul", so a third level gets squares. An em in a
// margin is measured by the element's own font size: with a 16px parent, h1 is 32px and its margin
// about 21px. Cells inherit their vertical alignment through tr from the row group.
const char* const kCCHtmlMasterStyles = R"CSS(
html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, li, blockquote, pre, address, center,
form, fieldset, header, footer, section, article, aside, nav, main, figure, figcaption, hr, menu, dir {
    display: block;
}
head, title, meta, link, style, script, noscript, template, base, param, area, map, datalist, input,
button, select, textarea, iframe, frame, frameset, object, embed, audio, video, canvas {
    display: none;
}
html { color: black; }
body { margin: 8px; }

h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { font-size: 1em; margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
p, blockquote, dl, pre, figure { margin: 1em 0; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }

ul, ol, menu, dir { margin: 1em 0; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ol ul, ol ul ul, ul ol ul { list-style-type: square; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }

b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
center { text-align: center; }
a[href] { color: #0000ee; text-decoration: underline; }
img { display: inline-block; }
br { display: block; }

hr { border-style: inset; border-width: 1px; border-color: #808080; margin: 0.5em auto; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
)CSS";
