package flash.sampler {
import __pennon__.stub_method;
public function stopSampling():void {
    stub_method("flash.sampler", "stopSampling");
}
}
