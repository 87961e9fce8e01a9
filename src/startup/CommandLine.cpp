#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString UsagePlaceholder = QStringLiteral("<executable_name>");
const QString EndOfOptions = QStringLiteral("--");

CommandLineRequest Refusal(const QString &program, const QString &reason)
{
    return {CommandLineRequest::Action::Refuse,
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, reason)};
}

} // namespace

QString ProgramName(const QStringList &arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("velmora") : name;
}

CommandLineRequest ReadCommandLine(const QStringList &arguments, const QString &description)
{
    const QString program = ProgramName(arguments);

    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    // "-version" reads as one option, not as -v -e -r ...; Qt's own options
    // such as -platform are refused with their whole name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption(): its --help-all would list Qt's options, which this
    // program refuses.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();

    if (!parser.parse(arguments))
        return Refusal(program, parser.errorText());
    // No file or other operand is taken, so not even the "--" that would end
    // the options.
    QStringList operands = parser.positionalArguments();
    if (arguments.indexOf(EndOfOptions, 1) > 0)
        operands.prepend(EndOfOptions);
    if (!operands.isEmpty())
        return Refusal(program, QStringLiteral("Unexpected argument '%1'.").arg(operands.first()));

    if (parser.isSet(version))
        return {CommandLineRequest::Action::ShowVersion,
                QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                              QCoreApplication::applicationVersion())};
    if (parser.isSet(help)) {
        // Without an application object Qt writes a placeholder for the
        // program's name in the usage line.
        QString text = parser.helpText();
        text.replace(UsagePlaceholder, program);
        return {CommandLineRequest::Action::ShowHelp, text};
    }
    return {};
}
