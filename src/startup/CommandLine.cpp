/*
 * Turns the argument list into one request: start, help, version or refusal. ReadCommandLine
 * declares the options, parses, and then decides in a fixed order: parse errors, surplus or empty
 * operands, version, help, and last the settings of a start. Texts are returned rather than
 * printed, and refusals are all worded through one helper.
 */
#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include "zoom/ZoomSteps.h"

namespace {

// Has to match Qt's placeholder letter for letter, or the replacement finds nothing and the usage
// line keeps it.
const QString UsagePlaceholder = QStringLiteral("<executable_name>");

CommandLineRequest Refusal(const QString &program, const QString &reason)
{
    // Both values go into one arg() call, which fills the markers in a single pass: a "%1" that
    // the user typed and that appears in `reason` stays as it is.
    return {CommandLineRequest::Action::Refuse,
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, reason)};
}

} // namespace

QString ProgramName(const QStringList &arguments)
{
    // An empty list, or a first argument that ends in a slash, yields no file name and so takes
    // the fallback.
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
    QStringList steps;
    // The list serves both the option's help text and the refusal of a wrong zoom, so the two name
    // the same steps.
    for (int step : ZoomSteps::All())
        steps << QString::number(step);
    const QCommandLineOption zoom(QStringLiteral("zoom"),
                                  QStringLiteral("Opens the window at PERCENT of its size: %1.").arg(steps.join(u", ")),
                                  QStringLiteral("PERCENT"));
    parser.addOption(zoom);
    const QCommandLineOption fullScreen(QStringLiteral("full-screen"),
                                        QStringLiteral("Opens the window filling the screen, at the largest zoom "
                                                       "that fits (F11 or Esc gives the window back)."));
    parser.addOption(fullScreen);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A lesson to open (a .velmora file): the values of the Data-in "
                                                "page, a seed, a note and an experiment."),
                                 QStringLiteral("[file]"));

    // parse() reports an error through its result, where process() would print and end the program
    // itself.
    if (!parser.parse(arguments))
        return Refusal(program, parser.errorText());
    // One lesson at most, named by a file name that is not empty; after "--"
    // a name may start with "-".
    const QStringList operands = parser.positionalArguments();
    if (operands.size() > 1)
        return Refusal(program, QStringLiteral("Unexpected argument '%1'.").arg(operands.at(1)));
    if (!operands.isEmpty() && operands.first().isEmpty())
        return Refusal(program, QStringLiteral("Unexpected argument ''."));

    // Version wins when help is asked for too. Both are answered before the zoom is checked, so
    // "--zoom abc --help" still shows the help.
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
    CommandLineRequest start;
    if (parser.isSet(zoom)) {
        // Spaces and one percent sign are accepted: " 100 % " becomes "100 %", then "100 " and,
        // trimmed again, 100. "100%%" keeps one sign after the chop, fails to convert and is
        // refused.
        QString text = parser.value(zoom).trimmed();
        if (text.endsWith(u'%'))
            text.chop(1);
        bool number = false;
        const int percent = text.trimmed().toInt(&number);
        // Being a number is not enough: it must also be one of the listed steps. The message
        // quotes the value as typed, before any trimming.
        if (!number || !ZoomSteps::IsStep(percent))
            return Refusal(program, QStringLiteral("Invalid zoom '%1': choose one of %2.")
                                        .arg(parser.value(zoom), steps.join(u", ")));
        start.zoomPercent = percent;
    }
    start.fullScreen = parser.isSet(fullScreen);
    // The path is handed on as typed; whether such a file exists is not looked at here.
    if (!operands.isEmpty())
        start.lessonPath = operands.first();
    return start;
}
