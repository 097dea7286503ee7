// orv-cli-docs: writes the man page and the bash completion of orv-cli from the program's own
// description of its command line, so that neither can drift from the help.
//   orv-cli-docs man OUT.1 DATE EXTRA.man
//   orv-cli-docs completion OUT
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "core/Version.h"
#include "core/settings/SettingsTable.h"

namespace orv::cli {
namespace {

// Builds the complete command line description with DescribeCommands, but never parses a command
// line with it: the options, subcommands and footers are only walked and turned into text.
// WriteManPage renders them as roff, and WriteCompletion renders them as tables inside a bash
// script. The context that the description needs gets a string stream for its output and a desktop
// that refuses each request. Both writers compose the whole text in memory before opening the
// output file, and return the exit status that main passes on.
class NoDesktop : public Desktop {
 public:
  bool OpenDocument(const std::string&) override { return false; }
  Status StartProgram(const std::string&, const std::vector<std::string>&) override {
    return Fail("no programs are started here");
  }
  Status OpenInTextEditor(const std::string&) override {
    return Fail("no programs are started here");
  }
};

// Keeps empty parts: "a,,b" at "," gives "a", "" and "b", and an empty text gives one empty part.
// The separator must not be empty, or the search would never move on.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos;) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Text as roff reads it literally: backslashes and hyphens escaped, and no line starting with
// a control character.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A bare backslash would start a roff escape; \e prints one. A bare hyphen may be set as a
    // typographic hyphen, while \- stays the minus sign that a reader can copy into a shell.
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// \& has no width but takes the first column, so ".orv" at the start of a line prints instead of
// being read as a request. Apply it after Roff, which would escape this backslash as well.
std::string Line(const std::string& text) {
  return !text.empty() && (text[0] == '.' || text[0] == '\'') ? "\\&" + text : text;
}

// A paragraph filled by the formatter, its source lines kept short.
void Paragraph(std::ostream& man, const std::string& text) {
  // Reading word by word drops the line breaks and indentation of the source text, which is why
  // examples go through Example instead.
  std::istringstream words(text);
  std::string line, word;
  while (words >> word) {
    // Measured on the escaped text, with 1 for the space: after a line of 70 characters a word of
    // 7 still fits (78) and one of 8 starts a new line. A longer word than that gets a line to
    // itself and is never cut.
    if (!line.empty() && line.size() + 1 + Roff(word).size() > 78) {
      man << Line(line) << "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + Roff(word);
  }
  if (!line.empty())
    man << Line(line) << "\n";
}

// .nf turns filling off so that each line of the block stays a line, and .RS indents it. Right
// after a section heading the .PP is left out, as the heading already begins a paragraph.
void Example(std::ostream& man, const std::string& block, bool afterHeading = false) {
  man << (afterHeading ? "" : ".PP\n") << ".RS\n.nf\n";
  for (const std::string& line : Split(block, "\n")) {
    // The footers indent their examples by two spaces for the help; here .RS does that, so those
    // two are dropped and any deeper indentation stays.
    man << Line(Roff(line.starts_with("  ") ? line.substr(2) : line)) << "\n";
  }
  man << ".fi\n.RE\n";
}

// Flags have no type name; every option that takes a value has one.
bool TakesValue(const CLI::Option& option) {
  return !option.get_type_name().empty();
}

// Makes the term of a .TP entry. An operand is its name in italics; an option is all its names in
// bold and then its type in italics, so --size of thumbs reads "--size WxH".
std::string OptionTerm(const CLI::Option& option) {
  std::string term;
  if (option.get_positional()) {
    term = "\\fI" + Roff(option.get_name(true)) + "\\fR";
    // An operand that can be repeated is followed by three dots, with the narrow space \| between
    // them.
    if (option.get_items_expected_max() > 1)
      term += " .\\|.\\|.";
    return term;
  }
  // get_name(false, true) returns all the names joined by commas, as in "-q,--quiet".
  for (const std::string& name : Split(option.get_name(false, true), ","))
    term += (term.empty() ? "" : ", ") + ("\\fB" + Roff(name) + "\\fR");
  const std::string type = option.get_type_name();
  if (TakesValue(option))
    term += " \\fI" + Roff(type) + "\\fR";
  return term;
}

void Options(std::ostream& man, const CLI::App& command, bool withHelp) {
  // Two passes over the same list put the operands ahead of the options, whatever order they were
  // added in.
  for (const bool positional : {true, false}) {
    for (const CLI::Option* option : command.get_options({})) {
      if (option->get_positional() != positional)
        continue;
      // The subcommands leave their help option out, so that the page describes it once, among the
      // options of the program itself.
      if (!withHelp && option == command.get_help_ptr())
        continue;
      man << ".TP\n" << OptionTerm(*option) << "\n";
      Paragraph(man, option->get_description());
    }
  }
}

// For thumbs this gives "orv-cli thumbs [options] PHOTOS_DIR". Operands that are not required
// stand in brackets, and .br ends the line so that the next command starts a new one.
void Synopsis(std::ostream& man, const CLI::App& command) {
  man << ".B orv\\-cli " << Roff(command.get_name()) << "\n";
  std::string words = "[\\fIoptions\\fR]";
  for (const CLI::Option* option : command.get_options({})) {
    if (!option->get_positional())
      continue;
    std::string word = "\\fI" + Roff(option->get_name(true)) + "\\fR";
    // The backslash and space make an unbreakable space, which keeps the dots on the line of their
    // operand.
    if (option->get_items_expected_max() > 1)
      word += "\\ .\\|.\\|.";
    words += " " + (option->get_required() ? word : "[" + word + "]");
  }
  man << words << "\n.br\n";
}

int WriteManPage(const std::string& path, const std::string& date, const std::string& extraPath) {
  std::ostringstream quiet;
  NoDesktop desktop;
  CliContext context{quiet, quiet, desktop};
  CLI::App app;
  // The callbacks registered here may hold references to `context`, which therefore lives as long
  // as `app` does.
  DescribeCommands(app, context);

  std::ifstream extraFile(extraPath);
  const std::string extra(std::istreambuf_iterator<char>(extraFile), {});
  // Tested after the read, yet it finds a file that could not be opened. The iterators work on the
  // buffer and do not set the stream's end or fail state, so an empty file passes.
  if (!extraFile) {
    std::cerr << "orv-cli-docs: can't read " << extraPath << "\n";
    return 1;
  }

  std::ostringstream man;
  man << ".TH ORV\\-CLI 1 " << date << " \"ORV " << kVersion << "\" \"User Commands\"\n";
  man << ".SH NAME\norv\\-cli \\- turn folders of thumbnails into static HTML gallery pages\n";
  man << ".SH SYNOPSIS\n";
  // The empty filter selects all the subcommands. Called without an argument, get_subcommands
  // returns those found by parsing, and nothing is parsed here.
  for (const CLI::App* command : app.get_subcommands({}))
    Synopsis(man, *command);
  man << ".B orv\\-cli \\-\\-version\n";

  // The program's footer: prose, then the exit status and the examples.
  std::string exitStatus, examples;
  man << ".SH DESCRIPTION\n";
  Paragraph(man, app.get_description());
  // The exit status and the examples are recognised by their first words and held back, since they
  // get sections of their own after the commands. Their labels are cut off because the section
  // headings replace them.
  for (const std::string& paragraph : Split(app.get_footer(), "\n\n")) {
    if (paragraph.starts_with("Exit status:")) {
      exitStatus = paragraph.substr(std::string("Exit status:").size());
    } else if (paragraph.starts_with("Examples:\n")) {
      examples = paragraph.substr(std::string("Examples:\n").size());
    } else {
      man << ".PP\n";
      Paragraph(man, paragraph);
    }
  }
  man << ".SH OPTIONS\n";
  Options(man, app, true);

  man << ".SH COMMANDS\n";
  for (const CLI::App* command : app.get_subcommands({})) {
    man << ".SS " << Roff(command->get_name()) << "\n";
    // The descriptions of the commands carry no full stop of their own.
    Paragraph(man, command->get_description() + ".");
    Options(man, *command, false);
    for (const std::string& paragraph : Split(command->get_footer(), "\n\n")) {
      if (paragraph.empty())
        continue;
      // The label becomes a short paragraph and the rest is printed line by line. A blank line
      // inside the examples would end them at the split above, and what follows would be refilled
      // as prose.
      if (paragraph.starts_with("Examples:\n") || paragraph.starts_with("Example:\n")) {
        man << ".PP\n" << paragraph.substr(0, paragraph.find('\n')) << "\n";
        Example(man, paragraph.substr(paragraph.find('\n') + 1));
      } else {
        man << ".PP\n";
        Paragraph(man, paragraph);
      }
    }
  }
  if (!exitStatus.empty()) {
    man << ".SH EXIT STATUS\n";
    Paragraph(man, exitStatus);
  }
  if (!examples.empty()) {
    man << ".SH EXAMPLES\n";
    Example(man, examples, true);
  }
  // Copied as it is, without Roff, so the extra file must already be written in roff.
  man << extra;

  std::ofstream out(path, std::ios::binary);
  out << man.str();
  // Closed before the test because the last buffered bytes are written only now; a full disk would
  // otherwise go unnoticed.
  out.close();
  if (!out) {
    std::cerr << "orv-cli-docs: can't write " << path << "\n";
    return 1;
  }
  return 0;
}

// How the word after an option, or in an operand's place, is completed: the kind the option
// says (Completes), else one read from its name or type name, else "default", the shell's own
// completion of any word.
std::string CompletionOf(CLI::Option& option) {
  for (const ValueKind kind : kValueKinds) {
    try {
      // Serves as a lookup: get_validator throws OptionNotFound when the option has no validator
      // of that name, and the loop then tries the next kind.
      option.get_validator(std::string("completes:") + ValueKindName(kind));
      return ValueKindName(kind);
    } catch (const CLI::OptionNotFound&) {
    }
  }
  const std::string type = option.get_type_name();
  // A fixed set of choices shows in the type name: "TEXT:{a,b}" has its braces at 5 and 9, which
  // gives "words:a,b". Without an opening brace both searches return npos.
  const size_t open = type.find('{');
  const size_t close = type.find('}', open);
  if (open != std::string::npos && close != std::string::npos)
    return "words:" + type.substr(open + 1, close - open - 1);
  // An operand is judged by its own name, such as PHOTOS_DIR, and an option by its type name, such
  // as DIR.
  const std::string name = option.get_positional() ? option.get_name(true) : type;
  if (name.ends_with("DIR"))
    return "dir";
  if (name.ends_with("FILE") || name == "OUT")
    return "file";
  if (name.starts_with("NAME=VALUE"))
    return "setting";
  for (const char* number : {"INT", "UINT", "FLOAT", "NUMBER", "N"}) {
    // A range check adds its description after a colon, as in "INT:INT in [1 - 100]", hence the
    // test for a prefix. The colon also keeps "N" from matching "NAME".
    if (type == number || type.starts_with(std::string(number) + ":"))
      return "text";
  }
  // No branch of _orv_cli_value has this name, so its last one leaves COMPREPLY empty and bash's
  // default completion takes over.
  return "default";
}

// The result goes into bash word lists, which split at spaces, so the words must not contain any.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words)
    text += (text.empty() ? "" : " ") + word;
  return text;
}

// Everything about the commands is worked out here and written into the script as plain lists, so
// pressing Tab does not start orv-cli.
int WriteCompletion(const std::string& path) {
  std::ostringstream quiet;
  NoDesktop desktop;
  CliContext context{quiet, quiet, desktop};
  CLI::App app;
  DescribeCommands(app, context);

  std::vector<std::string> commands, settings, topOptions;
  for (const CLI::App* command : app.get_subcommands({}))
    commands.push_back(command->get_name());
  // The "=" is part of the word offered; with nospace in the script the user goes on typing the
  // value right after it.
  for (const SettingInfo& info : AllSettings())
    settings.push_back(std::string(info.name) + "=");
  for (const CLI::Option* option : app.get_options({})) {
    for (const std::string& name : Split(option->get_name(false, true), ","))
      topOptions.push_back(name);
  }

  std::ostringstream sh;
  // The case labels in _orv_cli_value must match the kinds that CompletionOf returns. For file and
  // dir the first letter of the kind selects compgen's -f or -d. "+o default" turns off bash's own
  // file names where they would be wrong, even when nothing matches. The lists inserted here stand
  // inside double quotes and compgen -W expands them again, so the names must be plain words.
  sh << "# bash completion for orv-cli, made from its own description of its command line.\n"
        "# Where a word is none of the kinds below, bash's own completion (-o default) runs.\n\n"
        "# REPLY: $1 as the shell reads it, its quotes and backslashes taken off and a leading ~\n"
        "# made the home folder; nothing in it is run.\n"
        "_orv_cli_dequote() {\n"
        "  local word=$1 c quote='' i\n"
        "  REPLY=''\n"
        "  for ((i = 0; i < ${#word}; i++)); do\n"
        "    c=${word:i:1}\n"
        "    if [[ $quote == \"'\" ]]; then\n"
        "      [[ $c == \"'\" ]] && quote='' || REPLY+=$c\n"
        "    elif [[ $c == '\\' ]]; then\n"
        "      ((i++))\n"
        "      REPLY+=${word:i:1}\n"
        "    elif [[ $c == \"'\" || $c == '\"' ]]; then\n"
        "      [[ $quote == \"$c\" ]] && quote='' || { [[ -z $quote ]] && quote=$c || REPLY+=$c; "
        "}\n"
        "    else\n"
        "      REPLY+=$c\n"
        "    fi\n"
        "  done\n"
        "  [[ $REPLY == '~' || $REPLY == '~/'* ]] && REPLY=$HOME${REPLY:1}\n"
        "}\n\n"
        "_orv_cli_value() {\n"
        "  # $1: what the word is, $2: the word so far, $3: the command's DIR (for fileindir)\n"
        "  case $1 in\n"
        "  file | dir)\n"
        "    if declare -F _filedir >/dev/null; then\n"
        "      # bash-completion's, which reads quotes, ~ and variables as the shell does\n"
        "      local cur=$2\n"
        "      if [[ $1 == dir ]]; then _filedir -d; else _filedir; fi\n"
        "    else\n"
        "      compopt -o filenames 2>/dev/null\n"
        "      _orv_cli_dequote \"$2\"\n"
        "      mapfile -t COMPREPLY < <(compgen \"-${1:0:1}\" -- \"$REPLY\")\n"
        "    fi\n"
        "    ;;\n"
        "  fileindir)\n"
        "    # The names of the files of DIR, as the command takes them\n"
        "    _orv_cli_dequote \"${3:-.}\"\n"
        "    local folder=${REPLY%/} name\n"
        "    _orv_cli_dequote \"$2\"\n"
        "    COMPREPLY=()\n"
        "    compopt -o filenames +o default 2>/dev/null\n"
        "    while IFS= read -r name; do\n"
        "      [[ -f $name ]] && COMPREPLY+=(\"${name#\"$folder\"/}\")\n"
        "    done < <(compgen -f -- \"$folder/$REPLY\")\n"
        "    ;;\n"
        "  setting)\n"
        "    compopt -o nospace +o default 2>/dev/null\n"
        "    mapfile -t COMPREPLY < <(compgen -W \""
     << Joined(settings)
     << "\" -- \"$2\")\n"
        "    ;;\n"
        "  command)\n"
        "    compopt +o default 2>/dev/null\n"
        "    mapfile -t COMPREPLY < <(compgen -W \""
     << Joined(commands)
     << "\" -- \"$2\")\n"
        "    ;;\n"
        "  words:*)\n"
        "    compopt +o default 2>/dev/null\n"
        "    local words=${1#words:}\n"
        "    mapfile -t COMPREPLY < <(compgen -W \"${words//,/ }\" -- \"$2\")\n"
        "    ;;\n"
        "  text)\n"
        "    # The user's own words: nothing to offer, not even file names\n"
        "    compopt +o default 2>/dev/null\n"
        "    COMPREPLY=()\n"
        "    ;;\n"
        "  *) COMPREPLY=() ;;\n"
        "  esac\n"
        "}\n\n"
        "_orv_cli() {\n"
        "  local cur=${COMP_WORDS[COMP_CWORD]}\n"
        "  local command='' i=1 word kind\n"
        "  while ((i < COMP_CWORD)); do\n"
        "    word=${COMP_WORDS[i]}\n"
        "    if [[ $word != -* ]]; then\n"
        "      command=$word\n"
        "      break\n"
        "    fi\n"
        "    ((i++))\n"
        "  done\n"
        "  if [[ -z $command ]]; then\n"
        "    if [[ $cur == -* ]]; then\n"
        "      mapfile -t COMPREPLY < <(compgen -W \""
     << Joined(topOptions)
     << "\" -- \"$cur\")\n"
        "    else\n"
        "      _orv_cli_value command \"$cur\"\n"
        "    fi\n"
        "    return\n"
        "  fi\n"
        "  local options='' valued=' ' positionals=()\n"
        "  case $command in\n";
  // Each command becomes one branch of the script's case statement, which sets three variables:
  // the option names to offer, the kind of value each option takes, and the kinds of the operands
  // by place.
  for (CLI::App* command : app.get_subcommands({})) {
    std::vector<std::string> options, positionals;
    std::string valued;
    for (CLI::Option* option : command->get_options({})) {
      const std::string kind = CompletionOf(*option);
      if (option->get_positional()) {
        // The dots mark an operand that can be repeated. The script uses the last such kind for
        // all further operands and strips the dots before completing.
        positionals.push_back(kind + (option->get_items_expected_max() > 1 ? "..." : ""));
        continue;
      }
      for (const std::string& name : Split(option->get_name(false, true), ",")) {
        options.push_back(name);
        // Entries read "--out=KIND ", and the script adds a space in front of the first. It finds
        // an option by " --out=" and cuts at the next space, so a kind may hold no space, and the
        // leading space keeps a name from matching inside a longer one. A flag gets no entry, so
        // the word after it counts as an operand.
        if (TakesValue(*option))
          valued += name + "=" + kind + " ";
      }
    }
    sh << "  " << command->get_name() << ")\n"
       << "    options='" << Joined(options) << "'\n"
       << "    valued=' " << valued << "'\n"
       << "    positionals=(" << Joined(positionals) << ")\n"
       << "    ;;\n";
  }
  // For "orv-cli thumbs photos --out si" the walk stores "photos" as given[0] and moves place to
  // 1, then --out sets expect to its kind, by which "si" is completed. Without a pending option,
  // the operand at `place` decides. The first operand of kind dir supplies the folder for
  // fileindir. An unknown command returns at once and leaves the word to bash.
  sh << "  *) return ;;\n"
        "  esac\n"
        "  # A value after NAME= is the user's own.\n"
        "  if [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then\n"
        "    compopt +o default 2>/dev/null\n"
        "    return\n"
        "  fi\n"
        "  # Walk the words after the command: an option that takes a value takes the next word;\n"
        "  # bash splits NAME=VALUE into three words. The operands are kept by place.\n"
        "  local place=0 expect='' given=()\n"
        "  for ((i = i + 1; i < COMP_CWORD; i++)); do\n"
        "    word=${COMP_WORDS[i]}\n"
        "    if [[ $word == = ]]; then\n"
        "      ((i + 1 < COMP_CWORD)) && ((i++))\n"
        "    elif [[ -n $expect ]]; then\n"
        "      expect=''\n"
        "    elif [[ $word == -* ]]; then\n"
        "      kind=${valued#* \"$word\"=}\n"
        "      [[ $kind != \"$valued\" ]] && expect=${kind%% *}\n"
        "    else\n"
        "      given[place++]=$word\n"
        "    fi\n"
        "  done\n"
        "  # The command's DIR, for the names of its files.\n"
        "  local folder=''\n"
        "  for ((i = 0; i < ${#positionals[@]}; i++)); do\n"
        "    if [[ ${positionals[i]%...} == dir ]]; then\n"
        "      folder=${given[i]:-}\n"
        "      break\n"
        "    fi\n"
        "  done\n"
        "  if [[ -n $expect ]]; then\n"
        "    _orv_cli_value \"$expect\" \"$cur\" \"$folder\"\n"
        "  elif [[ $cur == -* ]]; then\n"
        "    compopt +o default 2>/dev/null\n"
        "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
        "  else\n"
        "    kind=''\n"
        "    if ((place < ${#positionals[@]})); then\n"
        "      kind=${positionals[place]}\n"
        "    elif ((${#positionals[@]} > 0)) && [[ ${positionals[-1]} == *... ]]; then\n"
        "      kind=${positionals[-1]}\n"
        "    fi\n"
        "    _orv_cli_value \"${kind%...}\" \"$cur\" \"$folder\"\n"
        "  fi\n"
        "}\n"
        "complete -o default -F _orv_cli orv-cli\n";

  std::ofstream out(path, std::ios::binary);
  out << sh.str();
  out.close();
  if (!out) {
    std::cerr << "orv-cli-docs: can't write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace orv::cli

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The size is compared first, so args[0] is read only when it exists. The status is 0 when the
  // file was written, 1 when a file could not be read or written, and 2 for wrong arguments.
  if (args.size() == 4 && args[0] == "man")
    return orv::cli::WriteManPage(args[1], args[2], args[3]);
  if (args.size() == 2 && args[0] == "completion")
    return orv::cli::WriteCompletion(args[1]);
  std::cerr << "usage: orv-cli-docs man OUT.1 DATE EXTRA.man | completion OUT\n";
  return 2;
}
