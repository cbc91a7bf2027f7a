; The same address in two banks: the page switch picks the body of the mapped bank.
.allow_gaps             ; test bodies leave room to spare
.bank 1
.body $4000, $40FF
bank_probe_1:
    ld a, $11
    ret

.bank 2
.body $4000, $40FF
bank_probe_2:
    ld a, $22
    ret
.org $4010
bank_probe_2b:
    inc a
    jr .over
    nop
.over:
    ret
