; The OAM-DMA routine that the game copies to HRAM, its source bytes in ROM, and the copy.
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $FFA0, $FFA9
.org $FFA0
.entry func_ffa0
    ld a, $a1
    ldh [$46], a
    ld a, $28
.wait:
    dec a
    jr nz, .wait
    ret

.org $0F00
dma_source:
    db $3e, $a1, $e0, $46, $3e, $28, $3d, $20, $fd, $c9

.body $0F10, $0F3F
; Copies the routine to 0xFFA0 and runs it.
t_dma:
    ld hl, dma_source
    ld c, $a0
    ld b, 10
.copy:
    ld a, [hl+]
    ldh [c], a
    inc c
    dec b
    jr nz, .copy
    call $ffa0
    ret

; The same ten bytes as another bank's copy.
.bank 5
.body $FFA0, $FFA9
.org $FFA0
.entry func_05_ffa0
    ld a, $a1
    ldh [$46], a
    ld a, $28
.wait:
    dec a
    jr nz, .wait
    ret
