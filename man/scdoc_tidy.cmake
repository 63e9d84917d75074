# Moves or drops the paragraph macros scdoc leaves where no paragraph
# follows (after a heading, before a block end or a heading), which mandoc
# -T lint reports; nothing else of the page changes.
#   cmake -DIN=raw -DOUT=page -P scdoc_tidy.cmake
file(READ "${IN}" page)
# The gap scdoc leaves after an indented block goes after the block's end,
# where the next entry starts.
set(before "")
while(NOT page STREQUAL before)
  set(before "${page}")
  string(REGEX REPLACE "\n\\.P\n\\.RE\n" "\n.RE\n.P\n" page "${page}")
endwhile()
# A paragraph that ends at once, before a heading or another paragraph.
set(before "")
while(NOT page STREQUAL before)
  set(before "${page}")
  string(REGEX REPLACE "\n\\.P\n(\\.(SH|SS|P)[ \n])" "\n\\1" page "${page}")
endwhile()
# A heading starts a paragraph of its own.
string(REGEX REPLACE "(\n\\.S[HS] [^\n]*)\n\\.P\n" "\\1\n" page "${page}")
file(WRITE "${OUT}" "${page}")
