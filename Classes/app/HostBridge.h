// Hands one request of the game to the host application: a static void method of the host
// activity over JNI, or, where no Java VM is attached, to DesktopHost (or WebHost in a browser).
#pragma once

class HostBridge {
public:
    /// Calls className.method with the given "()V" or "(I)V" signature. True when the host took
    /// the request; a host lacking the class or method is ignored silently and gives false.
    static bool call(const char* className, const char* method, const char* signature);
    static bool call(const char* className, const char* method, const char* signature, int argument);

    HostBridge() = delete;

private:
    static bool dispatch(const char* className, const char* method, const char* signature, const int* argument);
};
