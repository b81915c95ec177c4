// A Sprite's soundTransform: a new object each read, the five values kept
// as whole per cents (cut toward zero), and SoundTransform's pan rules. A
// SimpleButton's soundTransform is the global one of SoundMixer.
import flash.display.Sprite;
import flash.media.SoundTransform;

class SoundTransforms {
    static function out(s:String) flash.Lib.trace(s);

    static function show(what:String, t:SoundTransform) {
        out(what + " volume " + t.volume + " ll " + t.leftToLeft + " lr " + t.leftToRight + " rl " + t.rightToLeft
            + " rr " + t.rightToRight + " pan " + t.pan);
    }

    static function main() {
        var s = new Sprite();
        show("default", s.soundTransform);
        out("fresh each read " + (s.soundTransform != s.soundTransform));
        var t = new SoundTransform(0.5, -1);
        show("made", t);
        s.soundTransform = t;
        show("stored", s.soundTransform);
        t.pan = 0.5;
        out("pan 0.5 reads " + Math.round(t.pan * 1000) / 1000);
        t.leftToRight = 0.1;
        out("pan with cross talk " + t.pan);
        t.volume = 1.239;
        t.rightToLeft = -0.004;
        s.soundTransform = t;
        show("cut", s.soundTransform);
        t.volume = Math.NaN;
        t.leftToLeft = 1e12;
        s.soundTransform = t;
        show("NaN and huge", s.soundTransform);

        var b = new flash.display.SimpleButton();
        show("button", b.soundTransform);
        b.soundTransform = new SoundTransform(0.25, 0.5);
        show("mixer after the button", flash.media.SoundMixer.soundTransform);
        flash.media.SoundMixer.soundTransform = new SoundTransform(0.75);
        show("button after the mixer", b.soundTransform);
        try {
            b.soundTransform = null;
        } catch (e:flash.errors.Error) {
            out("null " + e.errorID);
        }
        out("the script goes on");
    }
}
