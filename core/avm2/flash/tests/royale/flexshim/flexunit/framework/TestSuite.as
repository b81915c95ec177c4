package flexunit.framework {
// The tests' own suites list their cases; the runner finds them itself.
public class TestSuite {
    public var tests:Array = [];

    public function addTest(test:Object):void {
        tests.push(test);
    }

    public function addTestSuite(testClass:Class):void {
        tests.push(testClass);
    }
}
}
