package flash.profiler {
import __pennon__.stub_method;
public function profile(on:Boolean):void {
    stub_method("flash.profiler", "profile");
}
}
