// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SicUmg.h"

#include <cstdlib>
#include <sys/auxv.h>

bool SicSta()
{
    return getauxval(AT_SECURE) != 0;
}

const QStringList& SicUmgNam()
{
    // Variables that load code from a path or make a toolkit load modules:
    //  Qt:   QT_PLUGIN_PATH (every plugin kind), QT_QPA_PLATFORM_PLUGIN_PATH
    //        (the platform plugin), QT_QPA_GENERIC_PLUGINS (input plugins
    //        loaded at start), QML_IMPORT_PATH and QML2_IMPORT_PATH (QML
    //        modules with native plugins).
    //  GTK:  GTK_MODULES, GTK3_MODULES (modules loaded by name or path),
    //        GTK_PATH, GTK_EXE_PREFIX, GTK_DATA_PREFIX (where modules and
    //        engines are looked up), GTK_IM_MODULE_FILE (a file that lists
    //        input method libraries); a GTK platform theme brings GTK in.
    //  GLib: GIO_MODULE_DIR, GIO_EXTRA_MODULES (GIO extension modules),
    //        GDK_PIXBUF_MODULE_FILE, GDK_PIXBUF_MODULEDIR (image loaders).
    //  XDG:  XDG_CONFIG_DIRS, XDG_CONFIG_HOME: a GTK settings.ini found
    //        there can name modules to load (gtk-modules).
    // Variables that only choose an installed plugin by name
    // (QT_QPA_PLATFORM, QT_STYLE_OVERRIDE, QT_IM_MODULE) stay: with the paths
    // gone, only the system's plugins can be chosen. The C library already
    // ignores LD_PRELOAD, LD_LIBRARY_PATH and the like in a secure start.
    static const QStringList namen = {
        QStringLiteral("QT_PLUGIN_PATH"),        QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"),
        QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("QML_IMPORT_PATH"),
        QStringLiteral("QML2_IMPORT_PATH"),      QStringLiteral("GTK_MODULES"),
        QStringLiteral("GTK3_MODULES"),          QStringLiteral("GTK_PATH"),
        QStringLiteral("GTK_EXE_PREFIX"),        QStringLiteral("GTK_DATA_PREFIX"),
        QStringLiteral("GTK_IM_MODULE_FILE"),    QStringLiteral("GIO_MODULE_DIR"),
        QStringLiteral("GIO_EXTRA_MODULES"),     QStringLiteral("GDK_PIXBUF_MODULE_FILE"),
        QStringLiteral("GDK_PIXBUF_MODULEDIR"),  QStringLiteral("XDG_CONFIG_DIRS"),
        QStringLiteral("XDG_CONFIG_HOME"),
    };
    return namen;
}

QStringList SicUmgRei()
{
    QStringList weg;
    for (const QString& n : SicUmgNam()) {
        const QByteArray name = n.toLatin1();
        if (std::getenv(name.constData()) == nullptr)
            continue;
        unsetenv(name.constData());
        weg << n;
    }
    return weg;
}
