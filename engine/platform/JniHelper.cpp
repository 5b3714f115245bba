/*
 * Keeps one process-wide Java VM pointer and derives from it the environment of whichever thread
 * calls. Method lookups go through getEnv(), which attaches an unknown thread and marks it for
 * detaching at its end. Without JNI, stubs with the same signatures report failure, so callers
 * need no conditional code.
 */
#include "platform/JniHelper.h"

#include <atomic>

#include "core/Log.h"

namespace tern {

#if TERN_HAVE_JNI

namespace {

std::atomic<JavaVM*> javaVM{nullptr};

// A thread we attached is detached again when it ends; the VM refuses to shut down while a
// native thread it does not know has died is still attached.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        // Threads that were already attached keep a null vm here and are left alone. The
        // comparison skips the detach if the VM has since been replaced or cleared.
        if (vm && vm == javaVM.load()) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread attachedThread;

void clearPendingException(JNIEnv* env) {
    if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { javaVM.store(vm); }

JavaVM* JniHelper::getJavaVM() { return javaVM.load(); }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = javaVM.load();
    if (!vm) return nullptr;
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    // Only a detached thread can be helped by attaching; other errors, such as an unsupported JNI
    // version, end here.
    if (status != JNI_EDETACHED) {
        log("JNI: no environment for this thread (error %d)", static_cast<int>(status));
        return nullptr;
    }
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK || !attached) {
        log("JNI: the thread could not be attached to the Java VM");
        return nullptr;
    }
    attachedThread.vm = vm;
    return attached;
}

// Names use JNI form, for example "java/lang/Math" with "abs" and "(I)I". info is filled only once
// both lookups succeed, so a failed call leaves it unchanged.
bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass classID = env->FindClass(className);
    if (!classID) {
        // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        clearPendingException(env);
        return false;
    }
    jmethodID methodID = env->GetStaticMethodID(classID, methodName, signature);
    if (!methodID) {
        clearPendingException(env);
        env->DeleteLocalRef(classID);
        return false;
    }
    info.env = env;
    info.classID = classID;
    info.methodID = methodID;
    return true;
}

#else

void JniHelper::setJavaVM(JavaVM*) {}

JavaVM* JniHelper::getJavaVM() { return nullptr; }

JNIEnv* JniHelper::getEnv() { return nullptr; }

bool JniHelper::getStaticMethodInfo(JniMethodInfo&, const char*, const char*, const char*) { return false; }

#endif

}  // namespace tern
