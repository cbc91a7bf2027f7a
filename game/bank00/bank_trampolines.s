; Far calls between the object banks. Banks 02 and 16 (and the level, boss and clearing banks)
; all sit at 0x4000-0x7FFF, so each pair of caller and target has its own trampoline here: select
; the target's bank (the shadow first, so that a VBlank in between restores the same bank), call
; it, then select the fixed bank the caller lives in. A is the bank number on both sides; B-L and
; the flags pass through both ways.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0


; clears the object table: bank $03, back to bank $02.
.body $3A00, $3A13
.entry func_3a00
    ld a, $03
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_03_6c31
.assert $3A0B
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3A14
.endbody

; The second half of the far call 0x3A14: 24:7C44 has mapped the boss bank (0x19 or 0x3E)
; and jumped here; its drawing routine returns to 0x3A1F, and the RET below ends the CALL 0x3A14
; of bank 02.
.body $3A1C, $3A27
.entry func_3a1c
    call $6000
.assert $3A1F
    ld a, $02
.assert $3A21
    ld [sA24E], a
.assert $3A24
    ld [MBC_BANK], a
.assert $3A27
    ret
.endbody

; clears the object-engine variables: bank $03, back to bank $02.
.body $3A28, $3A3B
.entry func_3a28
    ld a, $03
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_03_6c40
.assert $3A33
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3A3C
.endbody

; the current object's kind defaults: bank $02, back to bank $16.
.body $3A3C, $3A4F
.entry func_3a3c
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4240
.assert $3A47
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3A50
.endbody

; the current object's behaviour: bank $16, back to bank $02.
.body $3A50, $3A63
.entry func_3a50
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_16_4000
.assert $3A5B
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3A64
.endbody

; the current object's Y += B (the bank does not matter to it): bank $16, back to bank $02.
.body $3A64, $3A77
.entry func_3a64
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_3d3d
.assert $3A6F
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3A78
.endbody

; counts the object in sA28D: bank $16, back to bank $02.
.body $3A78, $3A8B
.entry func_3a78
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_16_731d
.assert $3A83
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3A8C
.endbody

; contact reactions: bank $02, back to bank $16.
.body $3A8C, $3A9F
.entry func_3a8c
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_45aa
.assert $3A97
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3AA0
.endbody

; restarts the object from its kind: bank $02, back to bank $16.
.body $3AA0, $3AB3
.entry func_3aa0
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_463c
.assert $3AAB
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3AB4
.endbody

; previous kind, then restart: bank $02, back to bank $16.
.body $3AB4, $3AC7
.entry func_3ab4
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_45dc
.assert $3ABF
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3AC8
.endbody

; next kind, then restart: bank $02, back to bank $16.
.body $3AC8, $3ADB
.entry func_3ac8
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4638
.assert $3AD3
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3ADC
.endbody

; consumes the object: bank $02, back to bank $16.
.body $3ADC, $3AEF
.entry func_3adc
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_45fc
.assert $3AE7
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3AF0
.endbody

; ceiling probe: bank $02, back to bank $16.
.body $3AF0, $3B03
.entry func_3af0
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_43ec
.assert $3AFB
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3B04
.endbody

; ceiling probe: bank $02, back to bank $16.
.body $3B04, $3B17
.entry func_3b04
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4403
.assert $3B0F
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3B18
.endbody

; floor probe: bank $02, back to bank $16.
.body $3B18, $3B2B
.entry func_3b18
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4318
.assert $3B23
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3B2C
.endbody

; floor probe: bank $02, back to bank $16.
.body $3B2C, $3B3F
.entry func_3b2c
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4338
.assert $3B37
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3B40
.endbody

; floor probe: bank $02, back to bank $16.
.body $3B40, $3B53
.entry func_3b40
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4358
.assert $3B4B
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3B54
.endbody

; floor probe: bank $02, back to bank $16.
.body $3B54, $3B67
.entry func_3b54
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4381
.assert $3B5F
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3B68
.endbody

; ceiling probe: bank $02, back to bank $16.
.body $3B68, $3B7B
.entry func_3b68
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4394
.assert $3B73
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3B7C
.endbody

; ceiling probe: bank $02, back to bank $16.
.body $3B7C, $3B8F
.entry func_3b7c
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_43b0
.assert $3B87
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3B90
.endbody

; ceiling probe: bank $02, back to bank $16.
.body $3B90, $3BA3
.entry func_3b90
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_43d0
.assert $3B9B
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3BA4
.endbody

; right probe: bank $02, back to bank $16.
.body $3BA4, $3BB7
.entry func_3ba4
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_441a
.assert $3BAF
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3BB8
.endbody

; right probe: bank $02, back to bank $16.
.body $3BB8, $3BCB
.entry func_3bb8
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_443c
.assert $3BC3
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3BCC
.endbody

; right probe: bank $02, back to bank $16.
.body $3BCC, $3BDF
.entry func_3bcc
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4462
.assert $3BD7
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3BE0
.endbody

; right probe: bank $02, back to bank $16.
.body $3BE0, $3BF3
.entry func_3be0
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4484
.assert $3BEB
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3BF4
.endbody

; right probe: bank $02, back to bank $16.
.body $3BF4, $3C07
.entry func_3bf4
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_44a6
.assert $3BFF
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3C08
.endbody

; left probe: bank $02, back to bank $16.
.body $3C08, $3C1B
.entry func_3c08
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_44c8
.assert $3C13
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3C1C
.endbody

; left probe: bank $02, back to bank $16.
.body $3C1C, $3C2F
.entry func_3c1c
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_44ea
.assert $3C27
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3C30
.endbody

; left probe: bank $02, back to bank $16.
.body $3C30, $3C43
.entry func_3c30
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4510
.assert $3C3B
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3C44
.endbody

; left probe: bank $02, back to bank $16.
.body $3C44, $3C57
.entry func_3c44
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4532
.assert $3C4F
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3C58
.endbody

; left probe: bank $02, back to bank $16.
.body $3C58, $3C6B
.entry func_3c58
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4554
.assert $3C63
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3C6C
.endbody

; removes the current object from the table: bank $16, back to bank $02.
.body $3C6C, $3C7F
.entry func_3c6c
    ld a, $16
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_16_72d7
.assert $3C77
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3C80
.endbody

; The level bank's object routine for bank 02: the bank comes from the level number (0x07EA),
; so the caller's flags do not pass. The two NOPs pad the slot to the trampolines' layout.
.body $3C80, $3C93
.entry func_3c80
    nop
.assert $3C81
    nop
.assert $3C82
    call func_07ea
.assert $3C85
    call func_2b0c
.assert $3C88
    call $4000
.assert $3C8B
    ld a, $02
.assert $3C8D
    ld [sA24E], a
.assert $3C90
    ld [MBC_BANK], a
.assert $3C93
    ret
.endbody

; Bank 02's boss-fight set-up and loop, jumped to: they return straight to the home-bank caller
; with bank 02 left mapped.
.body $3C94, $3C9E
.entry func_3c94
    ld a, $02
.assert $3C96
    ld [sA24E], a
.assert $3C99
    ld [MBC_BANK], a
.assert $3C9C
    jp func_02_4d9c
.endbody

.body $3C9F, $3CA9
; Bank 0x02 and on to its boss-fight loop 02:4DA9, whose return ends the caller's call.
.entry func_3c9f
    ld a, $02
.assert $3CA1
    ld [sA24E], a
.assert $3CA4
    ld [MBC_BANK], a
.assert $3CA7
    jp func_02_4da9
.assert $3CAA
.endbody

; The metasprite drawer for the scenes of bank 18; bank 38 calls it at the same addresses and
; comes back into bank 18 all the same.

.body $3F44, $3F57
; The metasprite drawer 01:5297 for bank-18 code: bank 01, the call, then bank 0x18 again.
.entry func_3f44
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_5297
.assert $3F4F
    ld a, $18
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3F58
.endbody
