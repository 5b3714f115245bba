#include "app/HostBridge.h"

#include "app/DesktopHost.h"
#include "app/WebHost.h"
#include "tern.h"

namespace {
// Where requests go when no Java VM is attached.
#ifdef __EMSCRIPTEN__
using LocalHost = WebHost;
#else
using LocalHost = DesktopHost;
#endif
}  // namespace

bool HostBridge::call(const char* className, const char* method, const char* signature) {
    return dispatch(className, method, signature, nullptr);
}

bool HostBridge::call(const char* className, const char* method, const char* signature, int argument) {
    return dispatch(className, method, signature, &argument);
}

bool HostBridge::dispatch(const char* className, const char* method, const char* signature, const int* argument) {
    if (!tern::JniHelper::getJavaVM()) {
        if (argument)
            LocalHost::request(method, *argument);
        else
            LocalHost::request(method);
        return true;
    }
#if TERN_HAVE_JNI
    tern::JniMethodInfo info;
    if (!tern::JniHelper::getStaticMethodInfo(info, className, method, signature)) return false;
    if (argument)
        info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(*argument));
    else
        info.env->CallStaticVoidMethod(info.classID, info.methodID);
    // A host method that throws must not leave the exception pending: every later JNI call
    // on this thread would be undefined.
    if (info.env->ExceptionCheck()) {
        info.env->ExceptionClear();
        tern::log("Host method \"%s\" threw an exception; ignored", method);
    }
    info.env->DeleteLocalRef(info.classID);
    return true;
#else
    (void)className;
    (void)signature;
    return false;
#endif
}
