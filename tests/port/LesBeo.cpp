// SPDX-License-Identifier: GPL-3.0-or-later
// Watches directories while a program starts and reports whether anything
// opened or read them. Usage:
//   yrn_lesbeo MARKE DIR... -- PROGRAMM ARG...
// Runs PROGRAMM, waits (at most 30 s) until a mapping whose path contains
// MARKE shows in its /proc/PID/maps (the start got that far), ends it and
// lists every open or read inside the DIRs.
// Exit: 0 nothing read, 1 something read, 2 the start never got that far.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

bool Geladen(pid_t pid, const std::string& marke)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string zeile; std::getline(maps, zeile);)
        if (zeile.find(marke) != std::string::npos)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    int trenn = 1;
    while (trenn < argc && std::strcmp(argv[trenn], "--") != 0)
        ++trenn;
    if (argc < 4 || trenn >= argc - 1) {
        std::fprintf(stderr, "Aufruf: yrn_lesbeo MARKE DIR... -- PROGRAMM ARG...\n");
        return 2;
    }
    const std::string marke = argv[1];
    const int ino = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::map<int, std::string> pfade;
    for (int i = 2; i < trenn; ++i) {
        const int w = inotify_add_watch(ino, argv[i], IN_OPEN | IN_ACCESS);
        if (w < 0) {
            std::fprintf(stderr, "%s: %s\n", argv[i], std::strerror(errno));
            return 2;
        }
        pfade[w] = argv[i];
    }

    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[trenn + 1], argv + trenn + 1);
        _exit(127);
    }
    bool erreicht = false;
    int status = 0;
    bool beendet = false;
    for (int i = 0; i < 3000 && !erreicht; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            beendet = true;
            break;
        }
        erreicht = Geladen(pid, marke);
        const timespec t{0, 10'000'000};
        nanosleep(&t, nullptr);
    }
    if (!beendet) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }

    int gelesen = 0;
    alignas(inotify_event) char puffer[8192];
    for (ssize_t n; (n = read(ino, puffer, sizeof puffer)) > 0;) {
        for (char* p = puffer; p < puffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            std::printf("gelesen: %s/%s\n", pfade[e->wd].c_str(), e->len ? e->name : "");
            ++gelesen;
            p += sizeof(inotify_event) + e->len;
        }
    }
    if (!erreicht) {
        std::printf("%s nicht geladen (%s)\n", marke.c_str(),
                    beendet ? ("Ende mit " + std::to_string(WEXITSTATUS(status))).c_str() : "Zeit abgelaufen");
        return 2;
    }
    return gelesen ? 1 : 0;
}
