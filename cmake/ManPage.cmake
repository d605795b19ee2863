# Makes one gzip-compressed man page from the text that `quillora --help` prints (run as a script:
#   cmake -DHELP_TOOL=<print_help> -DLANGUAGE=en|zh_CN -DVERSION=<x.y> -DPREFIX=<install prefix>
#         -DOUTPUT=<quillora.1.gz> -P ManPage.cmake).
#
# The help text is: a usage line "<label>quillora <arguments>", the description up to a blank
# line, then one line per option, "  <term>  <explanation>" (the term's words one blank apart,
# then two blanks or more). NAME and DESCRIPTION come from the description, SYNOPSIS from the usage
# line, OPTIONS from the option lines; FILES is added here from the installation layout.

cmake_minimum_required(VERSION 3.25)

foreach(var HELP_TOOL LANGUAGE VERSION PREFIX OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake: ${var} is not set")
  endif()
endforeach()

if(LANGUAGE STREQUAL "en")
  set(tool_arg en)
  set(heads "NAME;SYNOPSIS;DESCRIPTION;OPTIONS;FILES")
  set(manual "User Commands")
  set(layout "")
  set(files_text
    "${PREFIX}/lib/quillora/dat/" "the effects library: one folder per category, one file per effect"
    "browse.htm" "the preview file, kept in the current directory while the program runs and removed when it ends"
    "$XDG_STATE_HOME/quillora/" "recovery copies of unsaved changes (~/.local/state/quillora/ when XDG_STATE_HOME is not set)")
elseif(LANGUAGE STREQUAL "zh_CN")
  set(tool_arg zh_CN)
  set(heads "名称;概述;描述;选项;文件")
  set(manual "用户命令")
  # Lines of Chinese have no blanks to stretch: set them flush left, and hyphenate nothing.
  set(layout ".ad l\n.nh\n")
  set(files_text
    "${PREFIX}/lib/quillora/dat/" "特效库：每个类别一个文件夹，每个特效一个文件"
    "browse.htm" "预览文件：程序运行时保存在当前目录中，程序结束时删除"
    "$XDG_STATE_HOME/quillora/" "未保存修改的恢复副本（未设置 XDG_STATE_HOME 时为 ~/.local/state/quillora/）")
else()
  message(FATAL_ERROR "ManPage.cmake: no man page language ${LANGUAGE}")
endif()
list(GET heads 0 H_NAME)
list(GET heads 1 H_SYNOPSIS)
list(GET heads 2 H_DESCRIPTION)
list(GET heads 3 H_OPTIONS)
list(GET heads 4 H_FILES)

execute_process(COMMAND "${HELP_TOOL}" ${tool_arg} OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "ManPage.cmake: ${HELP_TOOL} ${tool_arg} failed (${result})")
endif()

# Text as roff: backslashes and minus signs escaped, a leading dot or quote made harmless.
function(roff_escape out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Chinese has no blanks for groff to break a line at: each character of three UTF-8 bytes (the CJK
# range) may end a line (\:), except before closing and after opening punctuation.
string(ASCII 224 lead_lo)
string(ASCII 239 lead_hi)
string(ASCII 128 tail_lo)
string(ASCII 191 tail_hi)
function(cjk_breaks out text)
  string(REGEX REPLACE "([${lead_lo}-${lead_hi}][${tail_lo}-${tail_hi}][${tail_lo}-${tail_hi}])" "\\1\\\\:"
                       text "${text}")
  foreach(mark IN ITEMS "，" "。" "、" "：" "；" "）" "！" "？" "」")
    string(REPLACE "\\:${mark}" "${mark}" text "${text}")
  endforeach()
  foreach(mark IN ITEMS "（" "「")
    string(REPLACE "${mark}\\:" "${mark}" text "${text}")
  endforeach()
  string(REGEX REPLACE "\\\\:( |\n|$)" "\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The lines, empty ones kept (a list element may not hold a ';': stand it in for the split).
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(usage "")
set(description "")
set(options "")
set(part usage)
foreach(line IN LISTS lines)
  string(REPLACE "${semicolon}" ";" line "${line}")
  if(part STREQUAL "usage")
    if(NOT line MATCHES "^(.*)quillora( (.*))?$")
      message(FATAL_ERROR "ManPage.cmake: the first help line is not a usage line: ${line}")
    endif()
    set(usage "${CMAKE_MATCH_3}")
    set(part description)
  elseif(part STREQUAL "description")
    if(line STREQUAL "")
      set(part options)
    else()
      string(APPEND description "${line}\n")
    endif()
  elseif(line MATCHES "^  ([^ ]+( [^ ]+)*)  +([^ ].*)$")
    set(term "${CMAKE_MATCH_1}")
    roff_escape(explanation "${CMAKE_MATCH_3}")
    cjk_breaks(explanation "${explanation}")
    # Options in bold, anything else (a file operand) in italics.
    set(shown "")
    string(REPLACE ", " ";" words "${term}")
    foreach(word IN LISTS words)
      roff_escape(word "${word}")
      if(word MATCHES "^\\\\-")
        list(APPEND shown "\\fB${word}\\fR")
      else()
        list(APPEND shown "\\fI${word}\\fR")
      endif()
    endforeach()
    list(JOIN shown ", " shown)
    string(APPEND options ".TP\n${shown}\n${explanation}\n")
  elseif(line MATCHES "^    +([^ ].*)$")
    # An explanation carried on to the next line.
    roff_escape(more "${CMAKE_MATCH_1}")
    cjk_breaks(more "${more}")
    string(APPEND options "${more}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "ManPage.cmake: a help line that is no option: '${line}'")
  endif()
endforeach()
if(description STREQUAL "" OR options STREQUAL "")
  message(FATAL_ERROR "ManPage.cmake: the help text has no description or no options")
endif()

# NAME: the description's first line without its final full stop; DESCRIPTION: all of it.
string(REGEX MATCH "^[^\n]*" name_line "${description}")
string(REGEX REPLACE "(\\.|。)$" "" name_line "${name_line}")
roff_escape(name_line "${name_line}")
roff_escape(description "${description}")
cjk_breaks(description "${description}")
roff_escape(usage "${usage}")
string(REGEX REPLACE "\\[([^]]+)\\]" "[\\\\fI\\1\\\\fR]" usage "${usage}")

set(files "")
while(files_text)
  list(POP_FRONT files_text path what)
  roff_escape(path "${path}")
  roff_escape(what "${what}")
  cjk_breaks(what "${what}")
  string(APPEND files ".TP\n\\fI${path}\\fR\n${what}\n")
endwhile()

string(CONCAT page
  ".TH QUILLORA 1 \"\" \"Quillora ${VERSION}\" \"${manual}\"\n"
  "${layout}"
  ".SH ${H_NAME}\n"
  "quillora \\- ${name_line}\n"
  ".SH ${H_SYNOPSIS}\n"
  "\\fBquillora\\fR ${usage}\n"
  ".SH ${H_DESCRIPTION}\n"
  "${description}"
  ".SH ${H_OPTIONS}\n"
  "${options}"
  ".SH ${H_FILES}\n"
  "${files}")

string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
# Compressed as Debian wants a man page: the most, with no name or time stamp in the header.
execute_process(COMMAND gzip -9 -n -c "${plain}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ManPage.cmake: gzip failed")
endif()
