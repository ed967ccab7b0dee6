#include "lazy_module.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <dlfcn.h>

namespace {
// The folder this library was loaded from: the modules are installed beside it.
QString ownFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&LazyModule::resolve), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// Loaded once and kept for the whole run: objects they made may live on.
// Pictures are read on worker threads, so the list is guarded.
QLibrary *moduleNamed(const QString &name) {
    static QMutex lock;
    static QHash<QString, QLibrary *> modules;
    const QMutexLocker locked(&lock);
    if (QLibrary *known = modules.value(name))
        return known;
    auto *library = new QLibrary(ownFolder() + QStringLiteral("/lib") + name + QStringLiteral(".so"));
    if (!library->load()) {
        qWarning().noquote() << "Module" << name << "introuvable :" << library->errorString();
        delete library;
        return nullptr;
    }
    modules.insert(name, library);
    return library;
}
} // namespace

QFunctionPointer LazyModule::resolve(const char *name, const char *symbol) {
    QLibrary *module = moduleNamed(QString::fromLatin1(name));
    if (!module)
        return nullptr;
    const QFunctionPointer function = module->resolve(symbol);
    if (!function)
        qWarning().noquote() << "Fonction" << symbol << "absente du module" << name;
    return function;
}
