// content-generator --out DIR [--overrides DIR] --texts FILE --qrc FILE

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

#include "content/generator/generator.h"

// Turns the command line into one generateAll call and reports the outcome as an exit code: 0 on
// success, 1 when generation fails, with its message on stderr, and 2 when the arguments are
// wrong. The platform variable is set before the application object, which reads it while being
// constructed; a value already in the environment wins.
int main(int argc, char** argv) {
    // Fonts need a platform plugin; the offscreen one needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the book's pictures and title song."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder."),
                                 QStringLiteral("dir"));
    const QCommandLineOption overrides(QStringLiteral("overrides"),
                                       QStringLiteral("Folder of page scans to copy instead."),
                                       QStringLiteral("dir"));
    const QCommandLineOption texts(QStringLiteral("texts"), QStringLiteral("The pages' verses."),
                                   QStringLiteral("file"));
    const QCommandLineOption qrc(QStringLiteral("qrc"),
                                 QStringLiteral("Resource collection to write."),
                                 QStringLiteral("file"));
    parser.addOptions({out, overrides, texts, qrc});
    // For --help or an unknown option this prints and ends the process itself, so the check below
    // only has to catch missing options and stray arguments.
    parser.process(app);
    if (!parser.isSet(out) || !parser.isSet(texts) || !parser.isSet(qrc) ||
        !parser.positionalArguments().isEmpty()) {
        std::fprintf(
            stderr,
            "usage: content-generator --out DIR [--overrides DIR] --texts FILE --qrc FILE\n");
        return 2;
    }

    QString error;
    // Without --overrides, value() gives an empty string, which generateAll accepts.
    if (!contentgen::generateAll(parser.value(out), parser.value(overrides), parser.value(texts),
                                 parser.value(qrc), &error)) {
        std::fprintf(stderr, "content-generator: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
