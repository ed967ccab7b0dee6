// ZelkaServer: the local back end for development and tests.
#include "server.h"
#include "serverconfig.h"

#include <QCoreApplication>

#include <cstdio>

// Exit codes: 0 after the help text, 2 for arguments that do not parse, 1 when the server cannot
// start, otherwise what the event loop returns.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZelkaServer"));

    const zelka::server::ParsedArgs args = zelka::server::parseArguments(QCoreApplication::arguments());
    if (args.helpRequested) {
        std::fputs(zelka::server::usageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!args.ok) {
        std::fprintf(stderr, "%s\n%s", qPrintable(args.error), qPrintable(zelka::server::usageText()));
        return 2;
    }

    zelka::server::Server server(args.config);
    if (!server.start()) {
        std::fprintf(stderr, "ZelkaServer : %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // The one line tests and scripts wait for.
    std::printf("Listening on %s\n", server.baseUrl().toString().toUtf8().constData());
    // Into a pipe, stdout is buffered in full: without the flush the line would stay in memory
    // while the event loop runs, and a waiting script would not see it.
    std::fflush(stdout);
    return app.exec();
}
