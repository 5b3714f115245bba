// A stand-in for the phone's host activity: the seven static methods the game calls, each
// recording its call so the JNI bridge test can see what arrived.
package org.quillane.app;

public class AppActivity {
    public static String calls = "";
    public static int lastScore = Integer.MIN_VALUE;

    private static synchronized void record(String call) {
        calls = calls.isEmpty() ? call : calls + "," + call;
    }

    public static synchronized void reset() {
        calls = "";
        lastScore = Integer.MIN_VALUE;
    }

    public static void showAd() { record("showAd"); }
    public static void hideAd() { record("hideAd"); }
    public static void showFullAd() { record("showFullAd"); }
    public static void submitScore(int score) {
        lastScore = score;
        record("submitScore");
    }
    public static void showLeaderBoard() { record("showLeaderBoard"); }
    public static void confirmQuitApp() { record("confirmQuitApp"); }
    public static void openRatePage() { record("openRatePage"); }
}
