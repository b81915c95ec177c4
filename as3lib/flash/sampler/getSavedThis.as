package flash.sampler {
import __pennon__.stub_method;
public function getSavedThis(obj:Function):Object {
    stub_method("flash.sampler", "getSavedThis");
    return null;
}
}
