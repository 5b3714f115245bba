// Calls into the Java host through JNI. The Java VM is attached by the platform layer (the
// phone's activity, or a test that creates one); with none, every lookup fails. A build
// without Java (the web) keeps the same calls, and every lookup fails there too.
#pragma once
#include <string>

#if TERN_HAVE_JNI
#include <jni.h>
#else
struct JavaVM;
struct JNIEnv;
using jclass = void*;
using jmethodID = void*;
#endif

namespace tern {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    /// The calling thread's environment, attaching the thread when needed; null without a VM.
    static JNIEnv* getEnv();
    /// Looks up a static method; on failure clears the pending Java exception and returns false.
    /// On success the caller calls the method and deletes info.classID's local reference.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
};

}  // namespace tern
