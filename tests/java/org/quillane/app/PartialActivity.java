// An older host activity: some methods missing, some with another signature or not static.
// The game must play on as if those requests had not been made.
package org.quillane.app;

public class PartialActivity {
    public static String calls = "";

    private static synchronized void record(String call) {
        calls = calls.isEmpty() ? call : calls + "," + call;
    }

    public static synchronized void reset() { calls = ""; }

    // Not static: a static lookup must not find it.
    public void showAd() { record("showAd"); }
    public static void showFullAd() { record("showFullAd"); }
    // Another argument type than the game's int.
    public static void submitScore(long score) { record("submitScore"); }
    // Returns a value where the game expects void.
    public static int showLeaderBoard() {
        record("showLeaderBoard");
        return 0;
    }
    public static void openRatePage() { record("openRatePage"); }
    // hideAd and confirmQuitApp are missing altogether.
}
