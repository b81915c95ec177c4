package {
import com.adobe.crypto.*;
import com.adobe.images.*;
import com.adobe.net.URITest;
import com.adobe.serialization.json.JSONTest;
import com.adobe.utils.*;
import flash.display.Sprite;
import flash.events.Event;
import flash.utils.describeType;
import flash.utils.getQualifiedClassName;

// The as3corelib unit tests that need neither AIR nor the Flex framework
// (hashes, image encoders, URIs, JSON, dates, strings and numbers), run as
// the old FlexUnit ran them: each test method on a new case of its class.
// One class a frame keeps each frame's script short (the hashes of a million
// characters are the longest).
public class CoreLibTests extends Sprite {
    private var classes:Array = [StringUtilTest, NumberFormatterTest, ArrayUtilTest, DateUtilTest, IntUtilTest,
                                 XMLUtilTest, DictionaryUtilTest, HMACSHA1Test, HMACMD5Test, MD5Test, SHA1Test,
                                 SHA224Test, SHA256Test, JPGEncoderTest, PNGEncoderTest, URITest, JSONTest];
    private var passed:int = 0;
    private var failed:int = 0;

    public function CoreLibTests() {
        addEventListener(Event.ENTER_FRAME, next);
    }

    private function next(event:Event):void {
        if (classes.length == 0) {
            removeEventListener(Event.ENTER_FRAME, next);
            trace("as3corelib: " + passed + " passed, " + failed + " failed");
            return;
        }
        var c:Class = classes.shift();
        var names:Array = [];
        for each (var m:XML in describeType(c).factory.method)
            if (String(m.@name).indexOf("test") == 0) names.push(String(m.@name));
        names.sort();
        for each (var n:String in names) {
            var t:Object = new c(n);
            try {
                t.setUp();
                t[n]();
                t.tearDown();
                passed++;
            } catch (e:*) {
                failed++;
                trace("failed " + getQualifiedClassName(c) + "." + n + ": " + (e is Error ? Error(e).message : e));
            }
        }
    }
}
}
