#include "app/HostBridge.h"

#include "app/DesktopHost.h"
#include "tern.h"

bool HostBridge::call(const char* className, const char* method, const char* signature) {
    return dispatch(className, method, signature, nullptr);
}

bool HostBridge::call(const char* className, const char* method, const char* signature, int argument) {
    return dispatch(className, method, signature, &argument);
}

bool HostBridge::dispatch(const char* className, const char* method, const char* signature, const int* argument) {
    if (!tern::JniHelper::getJavaVM()) {
        if (argument)
            DesktopHost::request(method, *argument);
        else
            DesktopHost::request(method);
        return true;
    }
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
}
