#include "gui/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#include "core/Version.h"

namespace orv::gui {

namespace {

QString Decode(const std::string& argument) {
  return QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
}

// The argument as the user's bytes: a file name need not be valid text in any encoding.
std::string RawArgument(const std::vector<std::string>& arguments, const QString& decoded) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (Decode(arguments[i]) == decoded)
      return arguments[i];
  }
  return decoded.toStdString();
}

// The options every Qt program takes (the toolkit's own and those of its X11 platform), so that
// the command line can be checked before the window system is opened: the application object
// takes them out of the arguments only once it exists.
void AddToolkitOptions(QCommandLineParser& parser) {
  const char* const withValue[] = {"platform",
                                   "platformpluginpath",
                                   "platformtheme",
                                   "plugin",
                                   "qwindowgeometry",
                                   "geometry",
                                   "qwindowtitle",
                                   "title",
                                   "qwindowicon",
                                   "icon",
                                   "session",
                                   "display",
                                   "name",
                                   "visual",
                                   "style",
                                   "stylesheet",
                                   "qmljsdebugger"};
  const char* const flags[] = {"reverse", "widgetcount", "testability", "sync", "nograb", "dograb"};
  for (const char* name : withValue) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : flags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

}  // namespace

StartOptions ParseCommandLine(const std::vector<std::string>& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Turns a folder of thumbnails into HTML gallery pages."));
  // Toolkit options such as -platform or -style are single words, as Qt spells them.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and exit."));
  parser.addOption(help);
  parser.addOption(version);
  AddToolkitOptions(parser);
  parser.addPositionalArgument(QStringLiteral("FILE.orv"),
                               QStringLiteral("A config file to open at start, as Open Config "
                                              "opens it."),
                               QStringLiteral("[FILE.orv]"));

  QStringList decoded;
  for (const std::string& argument : arguments)
    decoded << Decode(argument);
  const bool parsed = parser.parse(decoded);

  StartOptions options;
  if (parser.isSet(help)) {
    options.action = StartOptions::Action::ShowHelp;
    // The parser names the program after argv[0] when an application object exists, and not
    // at all before; the usage line speaks of the command as it is typed.
    QString text = parser.helpText();
    if (const qsizetype usageEnd = text.indexOf(QStringLiteral(" [options]")); usageEnd > 0)
      text.replace(0, usageEnd, QStringLiteral("Usage: orv"));
    options.text = text.toStdString();
  } else if (parser.isSet(version)) {
    options.action = StartOptions::Action::ShowVersion;
    options.text = std::string("orv ") + kVersion + "\n";
  } else if (!parsed) {
    options.action = StartOptions::Action::Fail;
    options.text = parser.errorText().toStdString();
  } else if (parser.positionalArguments().size() > 1) {
    options.action = StartOptions::Action::Fail;
    options.text = "Only one config file can be opened at a time.";
  } else if (!parser.positionalArguments().isEmpty()) {
    options.configFile = RawArgument(arguments, parser.positionalArguments().constFirst());
  }
  return options;
}

}  // namespace orv::gui
