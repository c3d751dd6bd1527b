/*
 * Reads the command line into one Request before any window exists, and answer carries it out.
 * read puts every option on one QCommandLineParser and parses. It then decides in a fixed order:
 * help, version, refusal, scales, backup or restore, verify-trail, add-user, export, and otherwise
 * Run. Each helper gives back a Run request when its options are absent, which passes the turn to
 * the next. The argv overload only decodes the arguments as UTF-8 before it calls the list
 * overload. answer maps each action to its command's run and returns the exit status.
 */
#include "app/CommandLine.h"
#include "app/CommandOutput.h"

#include "app/TrailCommand.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>

namespace CommandLine {

namespace {

// The option that the last argument names when it is one that takes a value, which is then
// missing; the empty text otherwise.
QString optionMissingValue(const QStringList& arguments, const QList<QCommandLineOption>& valued)
{
    // With only the program name, nothing can be missing a value.
    if (arguments.size() < 2)
        return {};
    // Only the last argument can lack its value; an earlier one would have taken the next argument
    // as its value. For example, ["senvora", "--add-user"] gives "--add-user".
    QString name = arguments.constLast();
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    for (const QCommandLineOption& option : valued) {
        if (option.names().contains(name))
            return QStringLiteral("--") + name;
    }
    return {};
}

// Names the first reason found, in this order: an unknown option, a missing value, an extra
// argument, and otherwise Qt's own error text. Each refusal gets a pointer to --help in both
// languages.
QString refusalOf(const QCommandLineParser& parser, const QStringList& arguments,
                  const QList<QCommandLineOption>& valued)
{
    const QString persianHint = QStringLiteral("؛ فهرست گزینه‌ها: senvora --help");
    const QString englishHint = QStringLiteral("; see senvora --help");
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return CommandOutput::refusal(
            QStringLiteral("گزینه‌ی «%1» شناخته نیست")
                    .arg(unknown.constFirst()) +
                persianHint,
            QStringLiteral("unknown option \"%1\"").arg(unknown.constFirst()) + englishHint);
    if (const QString option = optionMissingValue(arguments, valued); !option.isEmpty())
        return CommandOutput::refusal(
            QStringLiteral("پس از گزینه‌ی «%1» مقدار آن نیامده است")
                    .arg(option) +
                persianHint,
            QStringLiteral("missing value after %1").arg(option) + englishHint);
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        return CommandOutput::refusal(
            QStringLiteral("ورودی «%1» شناخته نیست").arg(extra.constFirst()) + persianHint,
            QStringLiteral("unexpected argument \"%1\"").arg(extra.constFirst()) + englishHint);
    return CommandOutput::refusal(QStringLiteral("خط فرمان خوانده نشد") + persianHint,
                                  parser.errorText() + englishHint);
}

bool namesQtOption(const QStringList& arguments)
{
    static const QStringList qt{QStringLiteral("platform"),
                                QStringLiteral("platformpluginpath"),
                                QStringLiteral("platformtheme"),
                                QStringLiteral("plugin"),
                                QStringLiteral("qwindowgeometry"),
                                QStringLiteral("qwindowicon"),
                                QStringLiteral("qwindowtitle"),
                                QStringLiteral("reverse"),
                                QStringLiteral("session"),
                                QStringLiteral("display"),
                                QStringLiteral("geometry"),
                                QStringLiteral("style"),
                                QStringLiteral("stylesheet"),
                                QStringLiteral("widgetcount"),
                                QStringLiteral("qmljsdebugger"),
                                QStringLiteral("nograb"),
                                QStringLiteral("dograb"),
                                QStringLiteral("title"),
                                QStringLiteral("name"),
                                QStringLiteral("visual"),
                                QStringLiteral("ncols"),
                                QStringLiteral("cmap"),
                                QStringLiteral("qdevicepixelratio")};
    // Leading dashes are stripped and the text after '=' is cut off, so "-style=fusion" and
    // "--style" both match "style". The argument itself must still start with a dash.
    return std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& argument) {
        QString name = argument;
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        return argument.startsWith(QLatin1Char('-')) &&
               qt.contains(name.section(QLatin1Char('='), 0, 0));
    });
}

// --export with its options; one of them alone is refused.
Request exportRequest(const QCommandLineParser& parser)
{
    Request request{Action::Export, {}};
    // Nothing means no export option was given, and the default Request means Run. Refused leaves
    // the refusal text that ExportCommand::read wrote into request.text.
    switch (ExportCommand::read(parser, &request.exportOptions, &request.text)) {
    case ExportCommand::Asked::Nothing:
        return {};
    case ExportCommand::Asked::Refused:
        request.action = Action::Refuse;
        return request;
    case ExportCommand::Asked::Export:
        break;
    }
    return request;
}

struct ScaleOptions
{
    // Held after parsing so that isSet and value can be asked with the same options.
    QCommandLineOption list{QStringLiteral("scales"),
                            QStringLiteral("Lists the installed scales, one per line: id, version, "
                                           "items and title, separated by tabs.")};
    QCommandLineOption show{QStringLiteral("show-scale"),
                            QStringLiteral("Prints the definition of scale ID (JSON)."),
                            QStringLiteral("ID")};
    QCommandLineOption add{QStringLiteral("add-scale"),
                           QStringLiteral("Installs a scale from FILE: Senvora's scale format or a "
                                          "FHIR R4 Questionnaire (JSON)."),
                           QStringLiteral("FILE")};
};

ScaleOptions addScaleOptions(QCommandLineParser& parser)
{
    ScaleOptions options;
    parser.addOptions({options.list, options.show, options.add});
    return options;
}

// --scales, --show-scale or --add-scale; Run when none is given.
Request scaleRequest(const QCommandLineParser& parser, const ScaleOptions& options)
{
    Request request{Action::Scale, {}};
    // --add-scale wins over --show-scale, which wins over --scales. The file is made absolute
    // against the current folder, but an empty value is passed on as it is.
    if (parser.isSet(options.add)) {
        const QString file = parser.value(options.add);
        request.scaleCommand = ScaleCommands::Command::Add;
        request.scaleArgument = file.isEmpty() ? file : QFileInfo(file).absoluteFilePath();
    } else if (parser.isSet(options.show)) {
        request.scaleCommand = ScaleCommands::Command::Show;
        request.scaleArgument = parser.value(options.show);
    } else if (!parser.isSet(options.list)) {
        return {};
    }
    return request;
}

struct BackupOptions
{
    QCommandLineOption backup{QStringLiteral("backup"),
                              QStringLiteral("Backs the registry up into FILE (never replacing a "
                                             "file already there) with no display, and stops."),
                              QStringLiteral("FILE")};
    QCommandLineOption restore{QStringLiteral("restore"),
                               QStringLiteral("Restores the registry from the backup FILE with no "
                                              "display (the data replaced is kept in Back/), and "
                                              "stops."),
                               QStringLiteral("FILE")};
    QCommandLineOption passphrase{QStringLiteral("passphrase-file"),
                                  QStringLiteral("With --backup: seals the backup with the "
                                                 "passphrase in P; with --restore: opens a sealed "
                                                 "backup with it. P: owner-only, up to 4 KiB, one "
                                                 "final newline ignored."),
                                  QStringLiteral("P")};
};

BackupOptions addBackupOptions(QCommandLineParser& parser)
{
    BackupOptions options;
    parser.addOptions({options.backup, options.restore, options.passphrase});
    return options;
}

// --backup or --restore, with a passphrase file or without; Run when neither is given.
Request backupRequest(const QCommandLineParser& parser, const BackupOptions& options)
{
    const bool backup = parser.isSet(options.backup);
    const bool restore = parser.isSet(options.restore);
    // Both given is refused outright rather than letting one of them win.
    if (backup && restore)
        return {Action::Refuse,
                CommandOutput::refusal(
                    QStringLiteral("--backup و --restore با هم به کار نمی‌روند"),
                    QStringLiteral("--backup and --restore cannot be given together"))};
    if (!backup && !restore) {
        // A passphrase file with neither action is refused rather than ignored.
        if (parser.isSet(options.passphrase))
            return {
                Action::Refuse,
                CommandOutput::refusal(
                    QStringLiteral(
                        "گزینه‌ی «--passphrase-file» تنها همراه --backup یا "
                        "--restore به کار می‌رود"),
                    QStringLiteral("--passphrase-file needs --backup or --restore"))};
        return {};
    }
    const auto absolute = [](const QString& path) {
        return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    };
    Request request{Action::Backup, {}};
    // The restore flag chooses which option's FILE is read. Both paths are made absolute against
    // the folder the program started in, and empty ones stay empty.
    request.backupOptions = {restore,
                             absolute(parser.value(restore ? options.restore : options.backup)),
                             absolute(parser.value(options.passphrase))};
    return request;
}

void print(std::FILE* stream, const QString& text)
{
    // Adds a newline only when the text lacks one, then writes in the local encoding. The flush
    // makes the line appear before the process exits or writes anything more.
    const QByteArray bytes =
        (text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

Request read(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Senvora: geriatric depression screening (GDS-15) for psychology clinics.\n"
        "With no options, starts the application on the program folder, which holds the\n"
        "databases (DBM), the backups (Back) and the themes. The program folder is:\n"
        "  the folder SENVORA_HOME names, when it is set;\n"
        "  else the executable's own folder, when it holds a DBM folder (a portable copy,\n"
        "  e.g. on a USB stick);\n"
        "  else ~/.local/share/Senvora (or $XDG_DATA_HOME/Senvora).\n"
        "--export reads the same program folder; a relative FILE is taken from the current\n"
        "folder.\n"
        "Qt's own options (-platform, -style, ...) are accepted too."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows these options."));
    const QCommandLineOption showVersion({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Shows the version."));
    const QCommandLineOption addUser(
        QStringLiteral("add-user"),
        QStringLiteral("Makes an account NAME (with --role), the password read from standard "
                       "input, and stops. The first account, an admin, switches sign-in on."),
        QStringLiteral("NAME"));
    const QCommandLineOption role(QStringLiteral("role"),
                                  QStringLiteral("With --add-user: admin, clinician, operator or "
                                                 "researcher."),
                                  QStringLiteral("ROLE"));
    parser.addOption(help);
    parser.addOption(showVersion);
    parser.addOptions(ExportCommand::parserOptions());
    const ScaleOptions scales = addScaleOptions(parser);
    const QCommandLineOption verifyTrail(
        QStringLiteral("verify-trail"),
        QStringLiteral("Checks the audit trail's hash chain with no display: exit 0 when it is "
                       "whole, else 1 and a line naming the first row that breaks it."));
    parser.addOption(verifyTrail);
    const BackupOptions backups = addBackupOptions(parser);
    parser.addOptions({addUser, role});
    // Any positional argument counts as not understood, even when parse itself succeeded.
    const bool understood = parser.parse(arguments) && parser.positionalArguments().isEmpty();
    // Help and version are looked at before the parse result, so they are answered even when other
    // arguments were refused.
    if (parser.isSet(help)) {
        // Qt names the program in the usage line only when an application object exists.
        const QString usage = QStringLiteral("Usage: senvora [options]\n");
        // The first line of Qt's help text is its usage line; that line is dropped and the fixed
        // usage line takes its place.
        return {Action::ShowHelp, usage + parser.helpText().section(QLatin1Char('\n'), 1)};
    }
    if (parser.isSet(showVersion))
        return {Action::ShowVersion, QStringLiteral("Senvora ") + version};
    if (!understood) {
        Request refusal{Action::Refuse,
                        refusalOf(parser, arguments,
                                  ExportCommand::valuedOptions() +
                                      QList<QCommandLineOption>{
                                          scales.show, scales.add, addUser, role, backups.backup,
                                          backups.restore, backups.passphrase})};
        // The program name is left out. The flag lets the caller retry once the application object
        // has removed Qt's options.
        refusal.mayBeQt = namesQtOption(arguments.mid(1));
        return refusal;
    }
    // Scale options come before backup, verify-trail, add-user and export. Combining two of these
    // runs only the first one in that order, and nothing is refused.
    if (const Request scale = scaleRequest(parser, scales); scale.action != Action::Run)
        return scale;
    if (const Request backup = backupRequest(parser, backups); backup.action != Action::Run)
        return backup;
    if (parser.isSet(verifyTrail))
        return {Action::VerifyTrail, {}};
    // --role on its own also gives AddUser, with an empty name.
    if (parser.isSet(addUser) || parser.isSet(role)) {
        Request request{Action::AddUser, {}};
        request.userOptions = {parser.value(addUser), parser.value(role)};
        return request;
    }
    // Export is tried last; its Nothing case gives the plain Run request.
    return exportRequest(parser);
}

Request read(int argc, char* argv[], const QString& version)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // A fresh decoder for each argument keeps an earlier error from carrying over into the
        // next argument.
        QStringDecoder utf8(QStringDecoder::Utf8);
        arguments << utf8(QByteArrayView(argv[i]));
        // A name in another encoding cannot be told to the file system as a text: it would be
        // written under another name. (The program's own path is not an argument.)
        if (i > 0 && utf8.hasError())
            return {
                Action::Refuse,
                CommandOutput::refusal(
                    QStringLiteral(
                        "ورودی «%1» با نویسه‌های UTF-8 نوشته نشده است؛ نام "
                        "پرونده را با نویسه‌های UTF-8 بدهید")
                        .arg(arguments.constLast()),
                    QStringLiteral("argument \"%1\" is not UTF-8 text")
                        .arg(arguments.constLast()))};
    }
    return read(arguments, version);
}

int answer(const Request& request)
{
    // Run prints nothing and returns 0. Refuse returns 2 after its line on standard error, and the
    // headless actions return their own command's status.
    switch (request.action) {
    case Action::ShowHelp:
    case Action::ShowVersion:
        print(stdout, request.text);
        return 0;
    case Action::Refuse:
        print(stderr, request.text);
        return 2;
    case Action::Export:
        return ExportCommand::run(request.exportOptions);
    case Action::Scale:
        return ScaleCommands::run(request.scaleCommand, request.scaleArgument);
    case Action::VerifyTrail:
        return TrailCommand::run();
    case Action::AddUser:
        return UserCommand::run(request.userOptions);
    case Action::Backup:
        return BackupCommands::run(request.backupOptions);
    case Action::Run:
        break;
    }
    return 0;
}

} // namespace CommandLine
