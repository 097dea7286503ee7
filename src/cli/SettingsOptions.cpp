#include "cli/SettingsOptions.h"

#include <CLI/CLI.hpp>
#include <istream>
#include <iterator>
#include <ostream>

#include "cli/StreamMessages.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SettingsTable.h"

namespace orv::cli {

void AddSettingsOptions(CLI::App& command, SettingsSource& source) {
  command
      .add_option("--config", source.configFile,
                  "Config file (.orv) to load after the defaults, before any --set; - reads "
                  "standard input")
      ->type_name("FILE")
      ->check(Completes(ValueKind::File));
  command
      .add_option("--set", source.sets,
                  "NAME=VALUE: set one setting (repeatable, applied in order)")
      ->type_name("NAME=VALUE")
      ->check(Completes(ValueKind::Setting))
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all();
}

std::optional<std::string> UnescapeValue(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size())
      return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string EscapeValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

bool ResolveSettings(const SettingsSource& source, GallerySettings& settings, CliContext& context) {
  settings = GallerySettings();
  if (source.configFile == "-") {
    const std::string bytes(std::istreambuf_iterator<char>(*context.in), {});
    if (context.in->bad()) {
      context.err << "orv-cli: couldn't read the config file from standard input\n";
      context.exitCode = kExitUsage;
      return false;
    }
    StreamMessages messages(context.err);
    SetFromConfigFileBytes(settings, bytes, messages);
  } else if (!source.configFile.empty()) {
    StreamMessages messages(context.err);
    if (!LoadConfigFile(settings, source.configFile, messages)) {
      context.exitCode = kExitUsage;
      return false;
    }
  }
  for (const std::string& assignment : source.sets) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
      context.err << "orv-cli: --set takes NAME=VALUE, not \"" << assignment << "\"\n";
      context.exitCode = kExitUsage;
      return false;
    }
    const std::string name = assignment.substr(0, eq);
    const SettingInfo* info = FindSetting(name);
    if (info == nullptr) {
      context.err << "orv-cli: unknown setting \"" << name
                  << "\" (orv-cli settings lists every name)\n";
      context.exitCode = kExitUsage;
      return false;
    }
    const std::optional<std::string> value = UnescapeValue(assignment.substr(eq + 1));
    if (!value) {
      context.err << "orv-cli: " << name << ": a backslash in VALUE must start \\\\, \\n or \\r\n";
      context.exitCode = kExitUsage;
      return false;
    }
    std::string error;
    if (!SetSettingFromText(*info, settings, *value, &error)) {
      context.err << "orv-cli: " << error << "\n";
      context.exitCode = kExitUsage;
      return false;
    }
  }
  return true;
}

}  // namespace orv::cli
