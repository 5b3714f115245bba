// The host bridge against a real Java VM started in this process: every request reaches its
// static method with the right signature and argument; hosts lacking methods, lacking the class
// or throwing leave the game unchanged and no exception pending; other threads get attached.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <jni.h>

#include "app/AdmobHelper.h"
#include "app/GameCenterHelper.h"
#include "tern.h"

// The VM relies on its own SIGSEGV handler (null checks, safepoints), and what it allocates for
// its lifetime is no leak of ours; under AddressSanitizer both need saying.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
// LeakSanitizer reads one pattern per line here, and leaves out of its report a leak whose
// allocation stack passes through one of the named libraries.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\nleak:libzip.so\nleak:libz.so\n";
}

namespace {

// FindClass wants slashes between the package parts, so these names are kept in that form
// throughout.
const char* const HOST = "org/quillane/app/AppActivity";
const char* const PARTIAL = "org/quillane/app/PartialActivity";
const char* const THROWING = "org/quillane/app/ThrowingActivity";

// Starts the VM on the first call and hands out the same one afterwards, since a process can hold
// only one. It is never destroyed, so it outlives the suite. A failed start leaves the pointer
// null, and a later call tries again.
JavaVM* startJavaVM() {
    static JavaVM* vm = nullptr;
    if (vm) return vm;
    // The options array points into this string, so it has to stay alive until JNI_CreateJavaVM
    // has read it.
    std::string classPath = std::string("-Djava.class.path=") + QUILLANE_TEST_HOST_JAR;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        // Leave SIGINT, SIGTERM and friends to the test runner.
        {const_cast<char*>("-Xrs"), nullptr},
        // The VM checks every JNI call: a call made with an exception pending is fatal.
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
    args.options = options;
    // An option the VM does not know makes the start fail instead of being skipped without notice.
    args.ignoreUnrecognized = JNI_FALSE;
    // Creating the VM also attaches the calling thread. This pointer is dropped because SetUp asks
    // JniHelper for the environment, as the game code would.
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) vm = nullptr;
    return vm;
}

class JniBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        JavaVM* vm = startJavaVM();
        ASSERT_NE(vm, nullptr) << "the Java VM did not start";
        tern::JniHelper::setJavaVM(vm);
    }
    // Only the helper forgets the VM, which keeps running; code run later in this process finds no
    // VM through JniHelper.
    static void TearDownTestSuite() { tern::JniHelper::setJavaVM(nullptr); }

    // Each test starts from empty call records on both recording hosts and a set banner flag. The
    // first assertion stops the test body when the suite setup could not provide a VM.
    void SetUp() override {
        ASSERT_NE(tern::JniHelper::getJavaVM(), nullptr);
        env_ = tern::JniHelper::getEnv();
        ASSERT_NE(env_, nullptr);
        callStatic(HOST, "reset");
        callStatic(PARTIAL, "reset");
        // Only the pointers are saved, not the text, which is enough because the tests replace the
        // globals and do not edit the strings.
        savedClass_ = AppActivityClassName;
        savedClassGC_ = AppActivityClassNameGC;
        AdmobHelper::isAdShowing = true;
    }
    void TearDown() override {
        AppActivityClassName = savedClass_;
        AppActivityClassNameGC = savedClassGC_;
        AdmobHelper::isAdShowing = true;
        // The check has to come before the clear: it reports the exception against the test that
        // left it, and the clear then keeps it from reaching the next test's JNI calls.
        EXPECT_FALSE(env_->ExceptionCheck()) << "a Java exception was left pending";
        env_->ExceptionClear();
    }

    // Both globals change together because the tests send requests through both helpers. They keep
    // the pointer, so the name must outlive its use; literals and the constants above do.
    static void useHostClass(const char* className) {
        AppActivityClassName = className;
        AppActivityClassNameGC = className;
    }

    // Calls a static method without arguments or result straight through JNI, so resetting a host
    // does not depend on the bridge under test. A failed assertion here leaves only this helper,
    // and the calling test goes on.
    void callStatic(const char* className, const char* method) {
        jclass cls = env_->FindClass(className);
        ASSERT_NE(cls, nullptr) << className;
        jmethodID id = env_->GetStaticMethodID(cls, method, "()V");
        ASSERT_NE(id, nullptr) << method;
        env_->CallStaticVoidMethod(cls, id);
        EXPECT_FALSE(env_->ExceptionCheck()) << method;
        // A native thread that never returns into Java has its local references freed only on
        // request, so without this they would pile up over the tests.
        env_->DeleteLocalRef(cls);
    }

    // Reads the host's own record: method names in call order, joined by commas, such as
    // "hideAd,showAd", and empty after a reset.
    std::string recordedCalls(const char* className) {
        jclass cls = env_->FindClass(className);
        if (!cls) return "<no class>";
        jfieldID field = env_->GetStaticFieldID(cls, "calls", "Ljava/lang/String;");
        auto text = static_cast<jstring>(env_->GetStaticObjectField(cls, field));
        const char* chars = env_->GetStringUTFChars(text, nullptr);
        // The text is copied first because the characters are no longer valid once released.
        std::string calls = chars;
        env_->ReleaseStringUTFChars(text, chars);
        env_->DeleteLocalRef(text);
        env_->DeleteLocalRef(cls);
        return calls;
    }

    int lastScore() {
        jclass cls = env_->FindClass(HOST);
        jint score = env_->GetStaticIntField(cls, env_->GetStaticFieldID(cls, "lastScore", "I"));
        env_->DeleteLocalRef(cls);
        return score;
    }

    JNIEnv* env_ = nullptr;
    const char* savedClass_ = nullptr;
    const char* savedClassGC_ = nullptr;
};

}  // namespace

TEST_F(JniBridgeTest, TheClassPathGlobalsNameTheHostActivity) {
    EXPECT_STREQ(AppActivityClassName, HOST);
    EXPECT_STREQ(AppActivityClassNameGC, HOST);
}

TEST_F(JniBridgeTest, EveryRequestReachesItsHostMethod) {
    struct Case {
        // A lambda without captures converts to a plain function pointer, which lets submitScore,
        // the one request with an argument, share this table.
        void (*request)();
        const char* method;
    };
    const Case cases[] = {
        {&AdmobHelper::showAd, "showAd"},
        {&AdmobHelper::hideAd, "hideAd"},
        {&AdmobHelper::showFullAd, "showFullAd"},
        {[] { GameCenterHelper::submitScore(17); }, "submitScore"},
        {&GameCenterHelper::showLeaderBoard, "showLeaderBoard"},
        {&GameCenterHelper::confirmQuit, "confirmQuitApp"},
        {&GameCenterHelper::openRatePage, "openRatePage"},
    };
    tern::LogCapture log;
    for (const Case& c : cases) {
        // With the record emptied for every case, the comparison below also catches a request that
        // calls its method twice or calls a second one.
        callStatic(HOST, "reset");
        c.request();
        EXPECT_EQ(recordedCalls(HOST), c.method);
        EXPECT_FALSE(env_->ExceptionCheck()) << c.method;
    }
    EXPECT_TRUE(log.lines().empty()) << "with a VM nothing goes to the desktop stand-in";
    // confirmQuit was among the requests, so this shows that quitting was left to the host.
    EXPECT_FALSE(tern::Director::getInstance()->isEndRequested());
}

TEST_F(JniBridgeTest, TheScoreArrivesAsAJavaInt) {
    // Both ends of the 32-bit range are included. The lowest is written as a subtraction because
    // 2147483648 does not fit an int, so its negation would not be an int literal.
    for (int score : {1, 61, 0, -5, 2147483647, -2147483647 - 1}) {
        GameCenterHelper::submitScore(score);
        EXPECT_EQ(lastScore(), score);
    }
    EXPECT_EQ(recordedCalls(HOST), "submitScore,submitScore,submitScore,submitScore,submitScore,submitScore");
}

TEST_F(JniBridgeTest, TheBannerFlagFollowsTheRequests) {
    AdmobHelper::hideAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    // Hiding again puts the flag back to false, so that the true found after showFullAd can only
    // come from that request.
    AdmobHelper::hideAd();
    AdmobHelper::showFullAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    EXPECT_EQ(recordedCalls(HOST), "hideAd,showAd,hideAd,showFullAd");
}

TEST_F(JniBridgeTest, AHostLackingMethodsTakesOnlyTheOnesItHas) {
    useHostClass(PARTIAL);
    tern::LogCapture log;

    // The flag starts opposite to what showAd would set, otherwise a wrong change would not show.
    // The same holds for hideAd further down, which runs while the flag is true.
    AdmobHelper::isAdShowing = false;
    AdmobHelper::showAd();  // an instance method: not found
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_FALSE(AdmobHelper::isAdShowing) << "a request the host cannot take changes nothing";
    AdmobHelper::showFullAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    AdmobHelper::hideAd();  // missing
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_TRUE(AdmobHelper::isAdShowing);

    // JNI looks a method up by name and signature together, so a method with the right name but
    // another parameter or return type counts as missing.
    GameCenterHelper::submitScore(3);     // (J)V, not (I)V
    GameCenterHelper::showLeaderBoard();  // ()I, not ()V
    GameCenterHelper::confirmQuit();      // missing
    EXPECT_FALSE(env_->ExceptionCheck());
    GameCenterHelper::openRatePage();

    EXPECT_EQ(recordedCalls(PARTIAL), "showFullAd,openRatePage");
    EXPECT_EQ(recordedCalls(HOST), "") << "nothing went to another class";
    EXPECT_TRUE(log.lines().empty()) << "a missing host method is ignored silently";
    EXPECT_FALSE(tern::Director::getInstance()->isEndRequested());
}

TEST_F(JniBridgeTest, AMissingHostClassIsIgnoredWithNoExceptionPending) {
    useHostClass("org/quillane/app/NoSuchActivity");
    tern::LogCapture log;
    AdmobHelper::isAdShowing = false;
    AdmobHelper::showAd();
    AdmobHelper::showFullAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    GameCenterHelper::submitScore(9);
    GameCenterHelper::confirmQuit();
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_TRUE(log.lines().empty());

    struct Lookup {
        const char* className;
        const char* method;
        const char* signature;
    };
    // These lookups fail at different stages: finding the class, finding the method in a class
    // that exists, and null names. Each must end the same way, with false, a null class and
    // nothing pending.
    const Lookup failing[] = {
        {"org/quillane/app/NoSuchActivity", "showAd", "()V"},
        {"org.quillane.app.AppActivity", "showAd", "()V"},  // dots are not a class path
        {HOST, "noSuchMethod", "()V"},
        {HOST, "submitScore", "()V"},
        {HOST, "showAd", "not a signature"},
        {nullptr, "showAd", "()V"},
        {HOST, nullptr, "()V"},
    };
    for (const Lookup& l : failing) {
        tern::JniMethodInfo info;
        EXPECT_FALSE(tern::JniHelper::getStaticMethodInfo(info, l.className, l.method, l.signature))
            << (l.className ? l.className : "null") << "." << (l.method ? l.method : "null") << " " << l.signature;
        // A null class also tells the caller that there is no local reference to release, even
        // where the class was found and only the method was not.
        EXPECT_EQ(info.classID, nullptr);
        EXPECT_FALSE(env_->ExceptionCheck());
    }
    tern::JniMethodInfo info;
    ASSERT_TRUE(tern::JniHelper::getStaticMethodInfo(info, HOST, "submitScore", "(I)V"));
    EXPECT_EQ(info.env, env_);
    EXPECT_NE(info.methodID, nullptr);
    // A successful lookup hands the caller a local reference to the class, which the caller has to
    // delete.
    env_->DeleteLocalRef(info.classID);
}

TEST_F(JniBridgeTest, AThrowingHostMethodIsClearedAndLoggedOnce) {
    useHostClass(THROWING);
    tern::LogCapture log;
    // The exception must be cleared before the next JNI call; under -Xcheck:jni the following
    // submitScore would otherwise bring the process down.
    AdmobHelper::showAd();
    EXPECT_FALSE(env_->ExceptionCheck());
    GameCenterHelper::submitScore(4);
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host method \"showAd\" threw an exception; ignored",
                                                     "Host method \"submitScore\" threw an exception; ignored"}));
    // The bridge still works afterwards.
    useHostClass(HOST);
    GameCenterHelper::openRatePage();
    EXPECT_EQ(recordedCalls(HOST), "openRatePage");
}

TEST_F(JniBridgeTest, AnotherThreadIsAttachedForItsCallsAndDetachedWhenItEnds) {
    // Thread.activeCount counts the live threads in the caller's thread group and its subgroups.
    // Natively attached threads join the main group by default, so attaching and detaching show up
    // in this number.
    auto liveThreads = [this] {
        jclass thread = env_->FindClass("java/lang/Thread");
        jint count = env_->CallStaticIntMethod(thread, env_->GetStaticMethodID(thread, "activeCount", "()I"));
        EXPECT_FALSE(env_->ExceptionCheck());
        env_->DeleteLocalRef(thread);
        return count;
    };
    const jint before = liveThreads();
    bool attached = false, sameEnvTwice = false;
    jint during = 0;
    // The worker only stores its findings in locals, and the main thread checks them after the
    // join, so neither reads them while the other writes.
    std::thread worker([&] {
        JavaVM* vm = tern::JniHelper::getJavaVM();
        void* unattached = nullptr;
        // This has to run before getEnv, which attaches the thread; afterwards the detached state
        // could no longer be seen.
        attached = vm->GetEnv(&unattached, JNI_VERSION_1_6) == JNI_EDETACHED;
        JNIEnv* env = tern::JniHelper::getEnv();
        void* now = nullptr;
        attached = attached && env && vm->GetEnv(&now, JNI_VERSION_1_6) == JNI_OK && now == env;
        sameEnvTwice = tern::JniHelper::getEnv() == env;
        GameCenterHelper::submitScore(88);
        AdmobHelper::hideAd();
        jclass thread = env->FindClass("java/lang/Thread");
        during = env->CallStaticIntMethod(thread, env->GetStaticMethodID(thread, "activeCount", "()I"));
        // A count of -1 can never equal the expected one, so an exception in the worker fails the
        // check after the join.
        if (env->ExceptionCheck()) during = -1;
        env->DeleteLocalRef(thread);
    });
    // Joining waits for the thread to finish completely, so the final count is not taken while the
    // worker is still ending.
    worker.join();
    EXPECT_TRUE(attached) << "the worker was attached by the first call and only then";
    EXPECT_TRUE(sameEnvTwice);
    EXPECT_EQ(recordedCalls(HOST), "submitScore,hideAd");
    EXPECT_EQ(lastScore(), 88);
    // The worker counts itself: if one thread was live before, it sees 2, and the main thread sees
    // 1 again at the end.
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(liveThreads(), before) << "the ended thread was detached";
}
