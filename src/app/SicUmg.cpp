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
    //  Theme: QT_QPA_PLATFORMTHEME and the desktop's name (XDG_CURRENT_DESKTOP,
    //        XDG_SESSION_DESKTOP, DESKTOP_SESSION, GNOME_DESKTOP_SESSION_ID,
    //        KDE_FULL_SESSION, SNAP for the portal theme) choose a platform
    //        theme plugin; the GTK one starts GTK, and GTK reads the caller's
    //        $HOME/.config/gtk-3.0/settings.ini whatever XDG_CONFIG_HOME says,
    //        so no theme is loaded at all (main() also turns off the desktop
    //        settings, which Qt would otherwise read for a theme name).
    // Variables that only choose an installed plugin by name
    // (QT_QPA_PLATFORM, QT_STYLE_OVERRIDE, QT_IM_MODULE) stay: with the paths
    // gone, only the system's plugins can be chosen, and none of them loads
    // a toolkit that reads the caller's settings. The C library already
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
        QStringLiteral("XDG_CONFIG_HOME"),       QStringLiteral("QT_QPA_PLATFORMTHEME"),
        QStringLiteral("XDG_CURRENT_DESKTOP"),   QStringLiteral("XDG_SESSION_DESKTOP"),
        QStringLiteral("DESKTOP_SESSION"),       QStringLiteral("GNOME_DESKTOP_SESSION_ID"),
        QStringLiteral("KDE_FULL_SESSION"),      QStringLiteral("SNAP"),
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
