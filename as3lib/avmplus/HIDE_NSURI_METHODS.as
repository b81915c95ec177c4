package avmplus {
public const HIDE_NSURI_METHODS:uint = 1;
}
