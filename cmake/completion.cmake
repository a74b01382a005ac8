# Writes a bash completion for one program from its --help text (and each of
# its subcommands' --help): its options, its subcommands, and the values of
# an option that takes one of a list. Run at build time:
#   cmake -DPROGRAM=path -DNAME=quor-arc -DOUT=file -P completion.cmake

# The options, subcommands and option value lists of one help text.
function(read_help text prefix)
  set(options "")
  set(subcommands "")
  set(choices "")
  set(section "")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z]+):$")
      set(section "${CMAKE_MATCH_1}")
    elseif(section STREQUAL "Options" AND line MATCHES "^  (-[^ ]+)( [^ ]+)?")
      set(names "${CMAKE_MATCH_1}")
      set(kind "${CMAKE_MATCH_2}")
      string(REPLACE "," ";" names "${names}")
      list(APPEND options ${names})
      if(kind MATCHES "{([^}]+)}")
        string(REPLACE "," " " values "${CMAKE_MATCH_1}")
        foreach(name IN LISTS names)
          list(APPEND choices "${name}=${values}")
        endforeach()
      endif()
    elseif(section STREQUAL "Subcommands" AND line MATCHES "^  ([a-z][a-z0-9-]*)")
      list(APPEND subcommands "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${prefix}_options "${options}" PARENT_SCOPE)
  set(${prefix}_subcommands "${subcommands}" PARENT_SCOPE)
  set(${prefix}_choices "${choices}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME} --help failed")
endif()
read_help("${help}" top)
string(MAKE_C_IDENTIFIER "${NAME}" function)

set(value_cases "")
foreach(choice IN LISTS top_choices)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${choice}")
  string(APPEND value_cases "    *:${CMAKE_MATCH_1}) COMPREPLY=($(compgen -W \"${CMAKE_MATCH_2}\" -- \"$cur\")); return ;;\n")
endforeach()
list(JOIN top_options " " words)
list(JOIN top_subcommands " " subcommand_words)
set(word_cases "    \"\") words=\"${words} ${subcommand_words}\" ;;\n")
set(subcommand_match "")
foreach(sub IN LISTS top_subcommands)
  execute_process(COMMAND ${PROGRAM} ${sub} --help OUTPUT_VARIABLE sub_help)
  read_help("${sub_help}" sub)
  list(JOIN sub_options " " sub_words)
  string(APPEND word_cases "    ${sub}) words=\"${sub_words}\" ;;\n")
  foreach(choice IN LISTS sub_choices)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${choice}")
    string(APPEND value_cases "    ${sub}:${CMAKE_MATCH_1}) COMPREPLY=($(compgen -W \"${CMAKE_MATCH_2}\" -- \"$cur\")); return ;;\n")
  endforeach()
endforeach()
list(JOIN top_subcommands "|" subcommand_match)
if(subcommand_match STREQUAL "")
  set(subcommand_match "\"\"")
endif()

file(WRITE "${OUT}" "# bash completion for ${NAME}, made from its --help at build time\n\
_${function}() {\n\
  local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD-1]} sub=\"\" words w\n\
  for w in \"\${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n\
    case $w in ${subcommand_match}) sub=$w ;; esac\n\
  done\n\
  case \"$sub:$prev\" in\n\
${value_cases}\
  esac\n\
  case \"$sub\" in\n\
${word_cases}\
  esac\n\
  # Options (and subcommands before one is given); otherwise file names.\n\
  if [[ $cur == -* || ( -z $sub && -n \"${subcommand_words}\" ) ]]; then\n\
    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n\
  fi\n\
}\n\
complete -o default -F _${function} ${NAME}\n")
