#include "foundation/core/worker_threads.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace kivelo {

namespace {

class WorkerThreadPool : public QThreadPool {
public:
    WorkerThreadPool() {
        setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        setObjectName(QStringLiteral("kivelo workers"));
    }
    ~WorkerThreadPool() override { waitForDone(); }
};

Q_GLOBAL_STATIC(WorkerThreadPool, workerThreadPool)

} // namespace

QThreadPool *workerThreads() { return workerThreadPool(); }

} // namespace kivelo
