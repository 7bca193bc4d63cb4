// Plays a second start of the client: hands its link to the running instance listening on the
// given socket name. Exit code 0: handed over; 3: no instance was running.
#include "platform/single_instance_deep_link_channel.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto arguments = app.arguments();
    if (arguments.size() < 2) {
        return 2;
    }
    kivelo::SingleInstanceDeepLinkChannel channel(arguments.at(1));
    QStringList startArguments{arguments.at(0)};
    startArguments.append(arguments.mid(2));
    return channel.handOverToRunningInstance(startArguments) ? 0 : 3;
}
