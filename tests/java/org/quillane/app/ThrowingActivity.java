// A host activity whose methods fail with an exception.
package org.quillane.app;

public class ThrowingActivity {
    public static void showAd() { throw new IllegalStateException("no advertisement today"); }
    public static void submitScore(int score) { throw new IllegalArgumentException("score " + score); }
}
