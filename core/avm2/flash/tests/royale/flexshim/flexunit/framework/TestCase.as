package flexunit.framework {
// The old FlexUnit's test case as the as3corelib tests use it: a message
// comes first only when one more argument than the check needs is given, and
// a failed check throws.
public class TestCase {
    public var methodName:String;

    public function TestCase(methodName:String = null) {
        this.methodName = methodName;
    }

    public function setUp():void {}

    public function tearDown():void {}

    public static function fail(message:String = ""):void {
        throw new Error("FAIL " + message);
    }

    public static function assertEquals(...args):void {
        var m:String = args.length == 3 ? String(args.shift()) : "";
        if (args[0] != args[1]) fail(m + " expected <" + args[0] + "> but was <" + args[1] + ">");
    }

    public static function assertTrue(...args):void {
        var m:String = args.length == 2 ? String(args.shift()) : "";
        if (!args[0]) fail(m + " expected true");
    }

    public static function assertFalse(...args):void {
        var m:String = args.length == 2 ? String(args.shift()) : "";
        if (args[0]) fail(m + " expected false");
    }

    public static function assertNull(...args):void {
        var m:String = args.length == 2 ? String(args.shift()) : "";
        if (args[0] != null) fail(m + " expected null but was " + args[0]);
    }

    public static function assertNotNull(...args):void {
        var m:String = args.length == 2 ? String(args.shift()) : "";
        if (args[0] == null) fail(m + " expected not null");
    }
}
}
